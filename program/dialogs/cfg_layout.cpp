/*
 * Turns measured caption widths and font metrics into pixel rectangles for the settings dialog.
 * MeasureCfgCaptions derives the column and frame widths, then finds the smallest height by laying
 * the dialog out at growing heights until PagesClear reports no overlap. LayoutCfg places the
 * header and both pages from those widths for a given client size. Each page puts its spare room
 * into equal gaps between columns and rows, so controls keep their sizes and only the gaps change.
 */
#include "program/dialogs/cfg_layout.h"

#include <algorithm>
#include <cstdlib>

namespace yov {

namespace {

CfgRect rect(int32_t x, int32_t y, int32_t w = -1, int32_t h = -1) { return {x, y, w, h}; }

// The rows as the controls need them: the twips figures, or what was measured when more.
struct Rows {
    int32_t optionRow;     // an option or check box
    int32_t markRoom;      // its mark before the caption
    int32_t comboHeight;   // a combo box
    int32_t modeRow;       // a row of the display-mode frame: its combo or a button, the higher
    int32_t captionedTop;  // the first row inside a frame with a caption
    int32_t plainTop;      // the first row inside a frame without one
    int32_t frameEdge;     // a frame's line and margin
    int32_t rowIndent;     // where a frame's rows begin across
};

// Each figure is the larger of the twips value and the measured one, so measured zeros leave the
// twips arithmetic as it is. A frame's rows never start less than 10 pixels in.
Rows rowsOf(const CfgMetrics& m) {
    Rows r{};
    r.optionRow = std::max(m.lineHeight, m.optionRow);
    r.markRoom = std::max(m.rowHeight, m.markRoom);
    r.comboHeight = std::max(m.rowHeight, m.comboHeight);
    r.modeRow = std::max(m.rowHeight, r.comboHeight);
    r.captionedTop = std::max(17, m.captionedTop);
    r.plainTop = std::max(0, m.plainTop);
    r.frameEdge = std::max(0, m.frameEdge);
    r.rowIndent = std::max(10, r.frameEdge);
    return r;
}

// How much each header picture gives up when pictures and title do not fit the band.
struct Cut {
    int32_t r0 = 0;
    int32_t r1 = 0;
};

// v is how much too wide the band is. The wider picture gives up room until both show equal
// widths, then both give up alike: with widths 100 and 60 and v = 50, d = 40 and h = 5, so the
// first gives up 45 and the second 5, leaving 55 of each. When d alone exceeds v, the wider
// picture gives up all of v.
Cut cutPictures(int32_t p0, int32_t p1, int32_t v) {
    const int32_t d = std::abs(p0 - p1);
    const bool firstWider = p0 >= p1;
    int32_t wider = 0;
    int32_t other = 0;
    if (d > v) {
        wider = v;
    } else {
        const int32_t h = (v - d) / 2;
        wider = h + d;
        other = h;
    }
    return firstWider ? Cut{wider, other} : Cut{other, wider};
}

void layoutHeader(CfgLayout& out, const CaptionWidths& cw, const CfgMetrics& m, const CfgHeader& hd, int32_t W) {
    const int32_t headerButton = cw.headerButton;
    const int32_t rowHeight = m.rowHeight;
    // The band ends 20 before the About and Help column, which itself ends 20 before O.K.
    const int32_t N = W - 60 - 2 * headerButton;
    out.shape1 = rect(0, 0, N, kCfgHeaderHeight);
    const int32_t p0 = hd.pictureWidth[0];
    const int32_t p1 = hd.pictureWidth[1];
    const int32_t v = p0 + p1 + hd.titleWidth - N + 10;
    int32_t left0 = 0;
    int32_t left1 = N - p1;
    // With room to spare v is negative, and the title moves right by half the spare room. A band
    // of 400 with pictures 100 and 60 and a title of 200 gives v = -30 and the title at 120.
    int32_t titleLeft = p0 - v / 2 + 5;
    if (v > 0) {
        const Cut c = cutPictures(p0, p1, v);
        // Cut pictures slide out past the band's edges, and the title stays 5 after what shows of
        // the first picture.
        left0 = -c.r0;
        left1 = N - p1 + c.r1;
        titleLeft = p0 - c.r0 + 5;
    }
    // Both pictures stand on the header's bottom edge.
    out.pic[0] = rect(left0, kCfgHeaderHeight - hd.pictureHeight[0]);
    out.pic[1] = rect(left1, kCfgHeaderHeight - hd.pictureHeight[1]);
    out.title = rect(titleLeft, (kCfgHeaderHeight - hd.titleHeight) / 2);

    const int32_t x1 = W - 40 - 2 * headerButton;
    // About and Help are stacked 5 apart within the top 53 pixels; About moves to the vertical
    // centre when Help is hidden.
    const int32_t y = (53 - 2 * rowHeight) / 2;
    const int32_t centred = (kCfgHeaderHeight - rowHeight) / 2;
    out.cmdAbout = rect(x1, hd.helpHidden ? centred : y, headerButton, rowHeight);
    out.cmdHelp = rect(x1, y + rowHeight + 5, headerButton, rowHeight);
    out.cmdOk = rect(W - 20 - headerButton, centred, headerButton, rowHeight);
}

void layoutMainPage(CfgLayout& out, const CaptionWidths& cw, const CfgMetrics& m, int32_t PW, int32_t PH) {
    const Rows r = rowsOf(m);
    const int32_t rowHeight = m.rowHeight;
    const int32_t lineHeight = m.lineHeight;
    const int32_t toolButton = cw.toolButton;
    const int32_t browseButton = cw.browseButton;
    const int32_t cacheFrame = cw.cacheFrame;
    // gx splits the width left after the cache frame and three tool buttons into 5 gaps. gy splits
    // the height left after four control rows and two text lines. R is where the file rows end, gx
    // before the cache frame, which in turn ends gx from the page's right edge.
    const int32_t gx = (PW - cacheFrame - 3 * toolButton) / 5;
    const int32_t gy = (PH - 4 * rowHeight - 2 * lineHeight) / 5;
    const int32_t R = PW - cacheFrame - 2 * gx;

    const int32_t y1 = gy + lineHeight;
    out.labF[0] = rect(gx, gy);
    // The combo stops gx before the browse button, which ends at R.
    out.cmbFil[0] = rect(gx, y1, R - browseButton - 2 * gx);
    out.cmdBrw[0] = rect(R - browseButton, y1, browseButton, rowHeight);
    // The backup check box lines up with the cache options inside the frame and is centred on the
    // first file row.
    out.chkBackup = rect(R + gx + r.rowIndent, y1 + (rowHeight - r.optionRow) / 2, cw.cacheOption, r.optionRow);

    const int32_t y2 = y1 + gy + rowHeight + lineHeight;
    out.labF[1] = rect(gx, y2 - lineHeight);
    out.cmbFil[1] = rect(gx, y2, R - browseButton - 2 * gx);
    out.cmdBrw[1] = rect(R - browseButton, y2, browseButton, rowHeight);

    const int32_t s = gy + rowHeight;
    // Row 3 lies y2 + (gy + rowHeight) + half of that + half a row below the top, with each half
    // rounded down.
    const int32_t y3 = y2 + s + s / 2 + rowHeight / 2;
    out.cmdStockList = rect(gx, y3, toolButton, rowHeight);
    out.cmdTestWindow = rect(2 * gx + toolButton, y3, toolButton, rowHeight);
    out.cmdTestFull = rect(R - toolButton, y3, toolButton, rowHeight);

    // The frame grows upwards with its rows: its bottom meets the bottom of row 3.
    const int32_t c = r.captionedTop + 4 * r.optionRow + 20;
    // c holds the caption, four options, the 5 above the clear button and 15 below it.
    out.frmCache = rect(R + gx, y3 - c, cacheFrame, c + rowHeight);
    for (int32_t i = 0; i < 4; ++i)
        out.optCache[static_cast<size_t>(i)] =
            rect(r.rowIndent, r.captionedTop + i * r.optionRow, cw.cacheOption, r.optionRow);
    out.cmdClear =
        rect((cacheFrame - cw.clearButton) / 2, r.captionedTop + 4 * r.optionRow + 5, cw.clearButton, rowHeight);
}

void layoutModePage(CfgLayout& out, const CaptionWidths& cw, const CfgMetrics& m, int32_t PW, int32_t PH) {
    const Rows r = rowsOf(m);
    const int32_t rowHeight = m.rowHeight;
    const int32_t lineHeight = m.lineHeight;
    const int32_t check = (rowHeight - r.optionRow) / 2;  // a check box beside an input box
    const int32_t drawFrame = cw.drawFrame;
    const int32_t sequenceFrame = cw.sequenceFrame;
    const int32_t limitsColumn = cw.limitsColumn;
    const int32_t upperFrames = cw.upperFrames;
    const int32_t lowerFrames = cw.lowerFrames;
    // The check box heads the display-mode frame inside its line; the rows follow a gap of vg
    // below it. The gaps leave the frame's head and bottom line room under it, which a control
    // row of the twips figures holds and the toolkit's taller rows may not.
    const int32_t head = r.plainTop + r.optionRow;
    // hg is one of four equal gaps around the three columns, and vg one of four gaps in the
    // height.
    const int32_t hg = (PW - drawFrame - sequenceFrame - limitsColumn) / 4;
    const int32_t vg = (PH - upperFrames - lowerFrames - std::max(rowHeight, head + r.frameEdge)) / 4;

    out.frmDraw = rect(hg, vg, drawFrame, upperFrames);
    for (int32_t i = 0; i < 5; ++i)
        out.optAlg[static_cast<size_t>(i)] =
            rect(r.rowIndent, r.captionedTop + i * r.optionRow, cw.drawMethod, r.optionRow);
    // The display-mode frame starts vg below the drawing frame. It is tall enough for its heading
    // check box, a further vg, the rows and its bottom edge.
    out.framDX = rect(hg, 2 * vg + upperFrames, drawFrame, vg + lowerFrames + head + r.frameEdge);
    out.chkAct = rect(r.rowIndent, r.plainTop, cw.drawMethod, r.optionRow);
    // rg spreads the three rows over lowerFrames: with lowerFrames 85 and rows of 21, rg is 11.
    const int32_t rg = (lowerFrames - 3 * r.modeRow) / 2;
    int32_t yr = vg + head;
    for (size_t i = 0; i < 3; ++i) {
        out.modeLabel[i] = rect(r.frameEdge, yr + (r.modeRow - lineHeight) / 2, cw.modeLabel, lineHeight);
        // The combo follows the label with a frameEdge on each side and ends frameEdge inside the
        // frame.
        out.modeCombo[i] = rect(2 * r.frameEdge + cw.modeLabel, yr + (r.modeRow - r.comboHeight) / 2,
                                drawFrame - cw.modeLabel - 3 * r.frameEdge);
        yr += r.modeRow + rg;
    }

    const int32_t xc = 2 * hg + drawFrame;
    out.frmSeq = rect(xc, vg, sequenceFrame, upperFrames);
    for (int32_t i = 0; i < 4; ++i)
        out.optSeq[static_cast<size_t>(i)] =
            rect(r.rowIndent, r.captionedTop + 8 + i * r.optionRow, cw.sequenceOption, r.optionRow);
    // The skip-errors box uses page coordinates and sits just under the sequence frame. The stop
    // frame follows it after another vg.
    out.chkSkipErr = rect(xc + r.rowIndent, 2 * vg + upperFrames, cw.sequenceOption, r.optionRow);
    out.frmStp = rect(xc, 3 * vg + upperFrames + r.optionRow, sequenceFrame, lowerFrames);
    out.chkStopKey = rect(r.rowIndent, r.captionedTop, cw.sequenceOption, r.optionRow);
    out.chkStopMove = rect(r.rowIndent, r.captionedTop + r.optionRow, cw.sequenceOption, r.optionRow);
    out.chkStopClick = rect(r.rowIndent, r.captionedTop + 2 * r.optionRow, cw.sequenceOption, r.optionRow);

    const int32_t limitCheck = cw.limitCheck;
    // vl splits the height left after five control rows, a text line and the 5 under the limits
    // label into four gaps.
    const int32_t vl = (PH - 5 * rowHeight - lineHeight - 5) / 4;
    // Check boxes end at xb; each input box starts 5 after it and, being 43 wide, ends hg from the
    // right edge.
    const int32_t xb = PW - hg - 48;
    out.labSpeed = rect(xb - limitCheck, vl + (rowHeight - lineHeight) / 2, limitCheck, lineHeight);
    out.txtSpeed = rect(xb + 5, vl, kCfgInputWidth, rowHeight);
    int32_t y = 2 * vl + rowHeight;
    out.limLab = rect(xb - limitCheck, y, limitCheck + 48, lineHeight);
    y += lineHeight + 5;
    out.chkLin = rect(xb - limitCheck, y + check, limitCheck, r.optionRow);
    out.txtLin = rect(xb + 5, y, kCfgInputWidth, rowHeight);
    y += rowHeight + 5;
    out.chkLen = rect(xb - limitCheck, y + check, limitCheck, r.optionRow);
    out.txtLen = rect(xb + 5, y, kCfgInputWidth, rowHeight);
    y += rowHeight + 5;
    out.chkAvg = rect(xb - limitCheck, y + check, limitCheck, r.optionRow);
    out.txtAvg = rect(xb + 5, y, kCfgInputWidth, rowHeight);
    y += rowHeight + vl;
    // The test button is centred in the limits column, which ends hg from the right edge.
    out.cmdTst = rect(PW - hg - cw.testButton - (limitsColumn - cw.testButton) / 2, y, cw.testButton, rowHeight);
}

}  // namespace

CaptionWidths MeasureCfgCaptions(const CfgCaptions& c, const CfgMetrics& m) {
    const Rows r = rowsOf(m);
    const int32_t markRoom = r.markRoom;
    const int32_t rowHeight = m.rowHeight;
    const int32_t lineHeight = m.lineHeight;
    CaptionWidths w;
    // Buttons get 10 of margin, and header buttons are at least 60 wide.
    w.toolButton = c.toolButtons + 10;
    w.headerButton = std::max(c.headerButtons + 10, 60);
    w.testButton = c.testButton + 10;
    w.browseButton = c.browseButton + 10;
    w.clearButton = c.clearButton + 10;
    w.cacheOption = c.cacheOptions + markRoom;
    w.drawMethod = c.drawMethods + markRoom;
    w.modeLabel = c.displayLabels;
    w.sequenceOption = c.sequenceStop + markRoom;
    // The speed label stands in the same column, so the column width covers it too.
    w.limitCheck = std::max(c.limitChecks + markRoom, c.speedLabel);
    w.mainButtons = std::max(3 * w.toolButton + 10, w.browseButton + 205);
    w.cacheFrame = std::max(w.cacheOption, w.clearButton) + 2 * r.rowIndent;
    // A display-mode combo shows its widest item whole ("High Color (16 bit)").
    w.drawFrame = std::max({w.drawMethod + 2 * r.rowIndent, w.modeLabel + 90 + 2 * r.frameEdge,
                            w.modeLabel + c.modeItems + 3 * r.frameEdge});
    w.sequenceFrame = w.sequenceOption + 2 * r.rowIndent;
    w.limitsColumn = std::max({w.limitCheck + 48, c.limitsLabel, w.testButton});
    // The main page needs its file rows, 5 and the cache frame; the mode page needs its three
    // columns and 10.
    w.pagesWidth = std::max(w.mainButtons + 5 + w.cacheFrame, w.sequenceFrame + w.drawFrame + w.limitsColumn + 10);
    w.upperFrames = std::max(5 * lineHeight + 27, r.captionedTop + 5 * r.optionRow + 10);
    w.lowerFrames = std::max(3 * r.modeRow + 10, r.captionedTop + 3 * r.optionRow + 10);
    // The 20 matches the page frame's inset in LayoutCfg.
    w.MinDialogWidth = w.pagesWidth + 20 + m.borderWidth;
    w.MinDialogHeight = std::max(w.lowerFrames + w.upperFrames + r.optionRow + 20, 4 * (lineHeight + rowHeight) + 25) +
                        88 + rowHeight + m.borderHeight;
    // Rows taller than a line of text need more room than the twips figures count on: the
    // smallest height is the first at which every control of both pages stands clear.
    constexpr int32_t kMostExtra = 2000;
    // Each try is one pixel taller; without a clear layout the height ends 2000 above the start.
    // The header plays no part in the pages, so an empty one serves.
    for (int32_t extra = 0; extra < kMostExtra; ++extra, ++w.MinDialogHeight) {
        const CfgLayout l =
            LayoutCfg(w, m, CfgHeader{}, w.MinDialogWidth - m.borderWidth, w.MinDialogHeight - m.borderHeight);
        if (PagesClear(l, m)) break;
    }
    return w;
}

bool PagesClear(const CfgLayout& l, const CfgMetrics& m) {
    const Rows r = rowsOf(m);
    const int32_t PW = l.pageFrame.w;
    const int32_t PH = l.pageFrame.h;
    // Labels and combo boxes keep their own height (a line of text, a combo's).
    auto sized = [&](CfgRect c, int32_t height) {
        if (c.h < 0) c.h = height;
        // A width of -1 counts as 1, enough to test where a label starts.
        if (c.w < 0) c.w = 1;
        return c;
    };
    // Each rectangle must lie inside the page and share no area with any other; rectangles whose
    // edges only touch count as apart.
    auto clear = [&](std::initializer_list<CfgRect> rects) {
        for (auto a = rects.begin(); a != rects.end(); ++a) {
            if (a->x < 0 || a->y < 0 || a->x + a->w > PW || a->y + a->h > PH) return false;
            for (auto b = a + 1; b != rects.end(); ++b) {
                const bool apart =
                    a->x + a->w <= b->x || b->x + b->w <= a->x || a->y + a->h <= b->y || b->y + b->h <= a->y;
                if (!apart) return false;
            }
        }
        return true;
    };
    // Controls inside frames use their frame's coordinates, so only each page's own controls are
    // compared.
    const bool main = clear({sized(l.labF[0], m.lineHeight), sized(l.cmbFil[0], r.comboHeight), l.cmdBrw[0],
                             l.chkBackup, sized(l.labF[1], m.lineHeight), sized(l.cmbFil[1], r.comboHeight),
                             l.cmdBrw[1], l.cmdStockList, l.cmdTestWindow, l.cmdTestFull, l.frmCache});
    const bool mode = clear({l.frmDraw, l.framDX, l.frmSeq, l.chkSkipErr, l.frmStp, l.labSpeed, l.txtSpeed, l.limLab,
                             l.chkLin, l.txtLin, l.chkLen, l.txtLen, l.chkAvg, l.txtAvg, l.cmdTst});
    const CfgRect lastRow = l.modeCombo[2];
    // The last mode row and the frame's bottom edge must fit inside the display-mode frame.
    const bool rows = lastRow.y + r.comboHeight + r.frameEdge <= l.framDX.h;
    return main && mode && rows;
}

CfgLayout LayoutCfg(const CaptionWidths& widths, const CfgMetrics& metrics, const CfgHeader& header,
                    int32_t clientWidth, int32_t clientHeight) {
    CfgLayout out;
    const int32_t W = clientWidth;
    const int32_t H = clientHeight - metrics.statusBarHeight;
    layoutHeader(out, widths, metrics, header, W);
    // The page frame sits 26 below the tab's top and 5 above its bottom, and both pages share its
    // size.
    out.tab1 = rect(5, 62, W - 10, H - 62);
    out.pageFrame = rect(10, 88, W - 20, H - 93);
    layoutMainPage(out, widths, metrics, W - 20, H - 93);
    layoutModePage(out, widths, metrics, W - 20, H - 93);
    return out;
}

}  // namespace yov
