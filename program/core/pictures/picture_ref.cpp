// OpenPictureRef: references by file name, by stock entry name and by stock index; the
// temporary cache's entries dropped again.
#include "program/core/pictures/picture_ref.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lumvatek/shared.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/text.h"
#include "program/core/binding/engine_binding.h"
#include "program/core/binding/engine_calls.h"
#include "program/core/settings/split_file_path.h"
#include "program/core/binding/stock_index.h"
#include "program/core/texts/error_report.h"
#include "program/core/texts/lang_texts.h"
#include "program/core/texts/number_text.h"
#include "program/core/texts/script_place.h"
#include "program/core/state/program_resources.h"
#include "program/core/state/program_state.h"
#include "program/core/state/upper_calls.h"
#include "program/core/pictures/pictures_part.h"

namespace yov {

namespace {

constexpr int32_t kErrGifOpen = -10501;
constexpr int32_t kErrBmpOpen = -10801;
constexpr int32_t kLoadFlagBits = 0x30;  // the kind's transparency bits for LookPicture
constexpr int32_t kStockPictureSite = 10201;
constexpr int32_t kMinPictureHeight = 30;
constexpr int32_t kMaxPictureHeight = 300;

// The last picture reference opened and the entries it opened, kept in the program object.
PictureRef& ref() { return *program().pictures->pictureRef; }
std::vector<int32_t>& opened() { return program().pictures->openedEntries; }

[[noreturn]] void NotFound(std::u16string_view what) { RaiseProgramError(FormatText(u"PNF", {what})); }

// Why none of a picture file's places could be opened: the first place where something is
// and why it cannot be read (a link to nothing, a loop of links, a folder or a pipe, a file
// that may not be read), or nothing when nothing is at any of them: it is not found.
std::u16string WhyUnreadable(const std::vector<std::u16string>& places) {
    for (const std::u16string& place : places) {
        const std::string spelled = plat::utf16ToUtf8(place);
        std::string path = plat::resolvePath(spelled);
        if (path.empty()) path = spelled;
        const std::string why = plat::whyNotReadable(path);
        if (!why.empty() && why != "is not there") return plat::utf8ToUtf16(path + " " + why);
    }
    return {};
}

// Results of a file that cannot be opened (missing, or no plain file): look elsewhere.
bool CannotOpen(int32_t result) { return result == kErrGifOpen || result == kErrBmpOpen; }

// A file in the stock file's folder P: P, a separator and the file, or the file alone without P.
std::u16string InFolder(const std::u16string& folder, const std::u16string& file) { return JoinFilePath(folder, file); }

struct Looked {
    int32_t result = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t offset = 0;
};

// LookPicture into variables of its own: the loader writes them while the show steps.
Looked Look(const std::u16string& name, LvHandle module, int32_t flags) {
    int16_t w = 0, h = 0;
    int32_t offset = 0;
    Looked l;
    l.result = lv::LookPicture(plat::utf16ToUtf8(name).c_str(), module, &w, &h, &offset, flags);
    l.width = static_cast<uint16_t>(w);
    l.height = static_cast<uint16_t>(h);
    l.offset = offset;
    return l;
}

int32_t PictureHeight() {
    return std::clamp(programState().Shared.PictureHeight, kMinPictureHeight, kMaxPictureHeight);
}

StockEntry& Entry(int32_t index) {
    SharedArray<StockEntry>& stock = programState().Arrays.Stock;
    if (index < 1 || index > programState().Shared.StockCount || !stock.has(index))
        NotFound(u"#" + plat::utf8ToUtf16(std::to_string(index)));
    return stock[index];
}

// Quotes removed; the name keeps its separators as written. A file is a text with "/", "\"
// or ".".
void Normalise(std::u16string& text) {
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') text = text.substr(1, text.size() - 2);
}

void OpenFile(PictureRef& r, std::u16string& text, int16_t flags) {
    r.PicRefStock = 0;
    const size_t lastSep = text.find_last_of(u"/\\");
    if (text.find(u'.', lastSep == std::u16string::npos ? 0 : lastSep + 1) == std::u16string::npos) text += u".GIF";
    const int32_t loadFlags = flags & kRefTemporaryCache;
    Looked l;
    std::vector<std::u16string> places;
    if (IsRootedPath(text)) {
        places.push_back(text);
        l = Look(text, 0, loadFlags);
    } else {
        l.result = kErrGifOpen;
        for (const std::u16string& folder : PictureFolders()) {
            places.push_back(InFolder(folder, text));
            l = Look(places.back(), 0, loadFlags);
            if (l.result < 0 && !CannotOpen(l.result)) RaisePictureLoadError(l.result, places.back());
            if (l.result >= 0) break;
        }
    }
    if (CannotOpen(l.result)) {
        const std::u16string why = WhyUnreadable(places);
        if (!why.empty()) RaiseProgramError(u"Picture " + text + u": " + why);
        NotFound(text);
    }
    if (l.result < 0) RaisePictureLoadError(l.result, text);
    r.PicRefWidth = l.width;
    r.PicRefHeight = l.height;
    r.PicRefCache = l.offset;
    r.PicRefCell = 0;
}

// The picture name of a stock entry, with the module and load flags its file brings.
struct EntryPicture {
    std::u16string name;
    LvHandle module = 0;
    int32_t kindFlags = 0;
    bool sheet = false;
};

EntryPicture PictureOfEntry(PictureRef& r, int32_t index) {
    EntryPicture out;
    const StockEntry& e = Entry(index);
    const uint16_t fileIndex = static_cast<uint16_t>(e.FileIndex);
    if (fileIndex == kFileIndexPictureName) {
        out.name = u"|" + e.Text2;
        return out;
    }
    if (fileIndex == kFileIndexMacro) RaiseProgramError(GetText(u"MUP"));
    SharedArray<StockFileEntry>& files = programState().Arrays.StockFiles;
    if (fileIndex < 1 || fileIndex > programState().Shared.StockFileCount || !files.has(fileIndex)) NotFound(e.Name);
    const uint8_t kind = files[fileIndex].Kind;
    out.kindFlags = PictureKindClass(kind) & kLoadFlagBits;
    if (e.Text2.empty()) RaiseProgramError(u"Empty Value for " + e.Name);
    const std::u16string text = e.Text2;
    const std::u16string path = files[fileIndex].Path;
    switch (kind) {
    case kKindResource16: out.name = path + u"|" + text; break;
    case kKindResource32: {
        // The library is opened once and kept in its stock file.
        if (files[fileIndex].LibHandle == 0) {
            LvHandle module = 0;
            const int32_t opened = lv::OpenLib32(plat::utf16ToUtf8(path).c_str(), &module);
            if (opened < 0) RaiseProgramError(FormatText(u"ERLD", {opened, path}));
            programState().Arrays.StockFiles[fileIndex].LibHandle = static_cast<int32_t>(module);
        }
        out.module = static_cast<LvHandle>(programState().Arrays.StockFiles[fileIndex].LibHandle);
        out.name = path + u";" + text;
        break;
    }
    case kKindLibrary: out.name = path + u"?" + text; break;
    case kKindSheet:
        r.PicRefCell = static_cast<uint8_t>(text.back());
        out.name = InFolder(path, text.substr(0, text.size() - 1) + u".BMP");
        out.sheet = true;
        break;
    default: out.name = InFolder(path, WithKindExtension(text, PictureKindExtension(kind))); break;
    }
    return out;
}

void OpenStockEntry(PictureRef& r, int32_t index, int16_t flags) {
    {
        const StockEntry& e = Entry(index);
        if ((flags & kRefKnownSize) && e.Width != 0 && e.Height != 0) {
            r.PicRefCache = e.PictureRef;
            r.PicRefWidth = static_cast<uint16_t>(e.Width);
            r.PicRefHeight = static_cast<uint16_t>(e.Height);
            return;
        }
    }
    r.PicRefCell = 0;
    const bool cached = Entry(index).PictureRef != 0;
    // A sheet is looked up even when cached: its cells are cut from the size of the whole sheet.
    const bool sheetFile = static_cast<uint16_t>(Entry(index).FileIndex) < kFileIndexPictureName &&
                           programState().Arrays.StockFiles.has(Entry(index).FileIndex) &&
                           programState().Arrays.StockFiles[Entry(index).FileIndex].Kind == kKindSheet;
    if (!cached || sheetFile) {
        const EntryPicture picture = PictureOfEntry(r, index);
        const Looked l = Look(picture.name, picture.module, flags | picture.kindFlags);
        if (l.result == kErrGifOpen) {
            const std::u16string why = picture.module == 0 ? WhyUnreadable({picture.name}) : std::u16string();
            RaiseProgramError(why.empty() ? FormatText(u"FNF", {picture.name, l.result})
                                          : u"File " + why + u"\r\n(Error " + decimal(l.result) + u")");
        }
        if (l.result < 0) RaisePictureLoadError(l.result, picture.name);
        StockEntry& e = Entry(index);
        e.Width = static_cast<int16_t>(l.width);
        e.Height = static_cast<int16_t>(l.height);
        e.PictureRef = l.offset;
        if (r.PicRefCell != 0) {
            const SheetCell cell = SheetCellOf(r.PicRefCell, l.width, l.height, PictureHeight());
            r.PicRefCellX = cell.x;
            r.PicRefCellY = cell.y;
            r.PicRefCellWidth = cell.width;
            r.PicRefCellHeight = cell.height;
            e.Width = static_cast<int16_t>(cell.width);
            e.Height = static_cast<int16_t>(cell.height);
        }
    }
    frameStep(kStockPictureSite);
    const StockEntry& e = Entry(index);
    r.PicRefCache = e.PictureRef;
    r.PicRefWidth = static_cast<uint16_t>(e.Width);
    r.PicRefHeight = static_cast<uint16_t>(e.Height);
}

}  // namespace

namespace {

bool EndsWithGif(std::u16string_view name) {
    return name.size() >= 4 && plat::ucase(name.substr(name.size() - 4)) == u".GIF";
}

// The picture readers' own codes have no text of the engine's (it answers "Error n" for them),
// which told a scene author nothing about a damaged file: ours say what kind of fault it is.
std::u16string_view ReaderReason(int32_t result, std::u16string_view name) {
    if (result == -1 && EndsWithGif(name)) return u"the image's data ends before its last pixel";
    if (result == -10421) return u"the file ends inside the picture";
    if (result <= -10401 && result >= -10499)
        return u"not a GIF picture that can be read: damaged or of an unknown kind";
    if (result <= -10802 && result >= -10899)
        return u"not a BMP picture that can be read: damaged or of an unknown kind";
    return {};
}

}  // namespace

void RaisePictureLoadError(int32_t result, std::u16string_view name) {
    std::u16string text = FormatText(u"ERLD", {result, name});
    if (result == kPictureTooLarge) {
        text += u": " + engine_calls::numberedText(-result);
    } else if (const std::u16string_view reason = ReaderReason(result, name); !reason.empty()) {
        text += u": ";
        text += reason;
    }
    RaiseProgramError(text);
}

std::vector<std::u16string> PictureFolders() {
    std::vector<std::u16string> folders{programState().scene.StockDir};
    const auto add = [&](const std::u16string& folder) {
        for (const std::u16string& f : folders)
            if (plat::equalsNoCase(f, folder)) return;
        folders.push_back(folder);
    };
    const ScriptPlace& place = scriptPlace();
    if (!place.File.empty()) add(plat::utf8ToUtf16(plat::folderOf(plat::utf16ToUtf8(place.File))));
    add(plat::utf8ToUtf16(programFolder()));
    return folders;
}

std::u16string WithKindExtension(std::u16string_view name, std::u16string_view extension) {
    const bool has = !extension.empty() && name.size() > extension.size() &&
                     plat::ucase(name.substr(name.size() - extension.size())) == plat::ucase(extension);
    return has ? std::u16string(name) : std::u16string(name) + std::u16string(extension);
}

PictureRef& pictureRef() { return ref(); }

const std::vector<int32_t>& openedEntries() { return opened(); }

SheetCell SheetCellOf(char16_t letter, int32_t sheetWidth, int32_t sheetHeight, int32_t pictureHeight) {
    const int32_t c = std::max(0, static_cast<int32_t>(plat::toUpper(letter)) - u'A');
    const int32_t column = c % 3, row = c / 3;
    SheetCell cell;
    cell.width = sheetWidth - 1;
    if (column != 0) cell.width /= 2;
    cell.x = column == 2 ? cell.width : 0;
    cell.height = std::min(sheetHeight, pictureHeight);
    cell.y = cell.height < pictureHeight ? -cell.height : -(row + 1) * pictureHeight;
    return cell;
}

void CleanPictureCache() {
    if (programState().scene.CacheMode != 0) return;
    lv::CleanCache();
    SharedArray<StockEntry>& stock = programState().Arrays.Stock;
    for (int32_t index : opened())
        if (stock.has(index)) stock[index].PictureRef = 0;
    opened().clear();
}

void OpenPictureRef(std::u16string& text, int16_t flags, int32_t stockIndex) {
    PictureRef& r = ref();
    if (stockIndex != 0) {
        r.PicRefStock = stockIndex;
        OpenStockEntry(r, stockIndex, flags);
    } else {
        Normalise(text);
        if (text.find_first_of(u"/\\.") != std::u16string::npos) {
            OpenFile(r, text, flags);
        } else {
            const int32_t found = FindStockEntry(text);
            if (found == 0) NotFound(text);
            r.PicRefStock = found;
            OpenStockEntry(r, found, flags);
        }
    }
    if ((flags & kRefTemporaryCache) && programState().scene.CacheMode == 0 && r.PicRefStock != 0)
        opened().push_back(r.PicRefStock);
    r.PicRefOpenWidth = r.PicRefWidth;
    r.PicRefOpenHeight = r.PicRefHeight;
}

}  // namespace yov
