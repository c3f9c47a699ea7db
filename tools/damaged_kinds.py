#!/usr/bin/env python3
"""The second campaign's kinds of bad input: one fixed case each, beside the random damage.

    python3 tools/damaged_kinds.py OUT [--kinds NAME,NAME...]

Each kind writes OUT/<kind>/ as tools/damaged_scripts.py writes a case: case.ttt, case.stk,
the demo's pictures beside them (linked) and what.txt; a kind that damages a picture puts
its own file (or folder, pipe or link) in place of the demo's. The cases are the same bytes
every time. Used by tools/damaged_script_campaign.py, which counts them apart from the random
cases.

Kinds: include chains past the depth bound and include cycles; scripts and includes of
10 MB; pictures whose header says 65535 x 65535, 1 x 30000 or 0 x 0 pixels, an image of
65535 x 65535 pixels in a small screen, 10,000 images in one GIF, a run-length BMP and a
JPEG of 60000 x 60000; a folder, a pipe and a link to /dev/zero as a picture, and a pipe as
a JPEG; 10,000 options; 10,000 vehicles on a line; conditions nested 10,000 deep; $DEFINE
and %DEF that double at each step; 2,000 paths, 2,000 sections, 10,000 lines of one
section, 100,000 defines; every keyword with an empty value; a stock of 10,000 more
vehicles. Then files that are damaged or are no files: binary stocks that claim gigabytes or
name what they do not hold, the recent script or stock as a pipe, a folder, a link loop or
/dev/zero, the settings file as a pipe, settings out of any range, picture caches cut, damaged
or a pipe in cache mode 3, a macro that walks a thousand references a thousand deep, recent
lists of 10,000 names that are missing or no files, and a stock of 100,000 more vehicles. Then
the error log a pipe nobody reads; every numeric setting of the show stored as a text, an
empty text, binary data or a list of texts; the fuzzer's macro fan-out; the recent script or
stock given to /addcnf or /addstk missing or a link to nothing; a binary stock's name of 4,000
characters, an $INCLUDE that is a loop of links and a vehicle picture that links to nothing.

A kind may also leave beside its case: settings.reg, lines the campaign adds to the settings
file after registering the case; registry.special, "fifo" when the settings file becomes a
pipe; errlog.special, "fifo" when the error log does; named.txt, the name the error log (or
standard error, of the show or of its registering) must mention (the damaged file or
setting). A file of the case may be ("missing",): not made at all.
"""
import argparse
import os
import shutil
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "data", "demo")
TEN_MB = 10 * 1024 * 1024
CRLF = b"\r\n"

# A line that runs as it is on the demo stock, and a scene around lines of our own.
TRAIN = b"M=SIMPLE;C=E40,COACH_A;V=8"
SCENE_HEAD = [b"$STOCK case.stk", b"$BACKGROUND #A6CAEA", b"$SCENE BG=(demo_land.gif:0..100)"]


def demo_script():
    with open(os.path.join(DEMO, "demo.ttt"), "rb") as f:
        return f.read().replace(b"$STOCK demo.stk", b"$STOCK case.stk")


def demo_stock():
    with open(os.path.join(DEMO, "demo.stk"), "rb") as f:
        return f.read()


def text(lines):
    return CRLF.join(lines) + CRLF


def one_path(lines):
    """A scene of one path holding these lines."""
    return text(SCENE_HEAD + [b"$PATH Y=60;W=E;D=R;SEQ=F;NL"] + lines + [b"$ENDPATH", b"$ENDSCENE"])


# --- Pictures, written byte by byte (the readers must refuse or read them, never trust them).

def gif(width, height, frames, colours=4):
    """A GIF89a of that logical screen; frames are (left, top, width, height, minimum, codes)."""
    bits = max(1, (colours - 1).bit_length())
    out = bytearray(b"GIF89a" + struct.pack("<HH", width, height) + bytes([0x80 | (bits - 1), 0, 0]))
    for i in range(1 << bits):
        out += bytes([(i * 70) % 256, 90, (200 - i) % 256])
    for left, top, w, h, minimum, codes in frames:
        out += b"," + struct.pack("<HHHH", left, top, w, h) + b"\x00" + bytes([minimum])
        for at in range(0, len(codes), 255):
            block = codes[at:at + 255]
            out += bytes([len(block)]) + block
        out += b"\x00"
    return bytes(out + b";")


def lzw_codes(codes, minimum):
    """Packs codes as a GIF decoder reads them: the code size grows as the table fills."""
    clear = 1 << minimum
    size, following, previous = minimum + 1, clear + 2, None
    acc = nbits = 0
    out = bytearray()
    for code in codes:
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
        if code == clear:
            size, following, previous = minimum + 1, clear + 2, None
            continue
        if previous is not None and following < 4096:
            following += 1
            if following == (1 << size) and size < 12:
                size += 1
        previous = code
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def one_pixel():
    """The codes of one pixel of colour 0 with code size 2: clear, 0, end."""
    return lzw_codes([4, 0, 5], 2)


def long_strings(count):
    """Codes whose strings grow to the table's longest and stay there: count codes of 8-bit
    LZW after a clear and a literal, each one pixel longer than the one before until the
    table is full, then the longest again and again (about 4,000 pixels a code)."""
    codes, following = [256, 0], 258
    for _ in range(count):
        if following < 4096:
            codes.append(following)
            following += 1
        else:
            codes.append(4095)
    return lzw_codes(codes + [257], 8)


def bmp_rle(width, height):
    """A run-length BMP header claiming width x height pixels, its data only an end mark."""
    data = b"\x00\x01"
    table = bytes(4 * 256)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + table + data


def jpeg_header(width, height):
    """A JPEG that ends after its frame and scan headers, which say width x height."""
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, height, width, 1) + b"\x01\x11\x00"
    sos = b"\xff\xda" + struct.pack(">HB", 8, 1) + b"\x01\x00\x00\x3f\x00"
    return b"\xff\xd8" + sof + sos + b"\x00" * 16 + b"\xff\xd9"


# --- The kinds: each returns (script, stock, {file name: bytes or a special}, what).
# A special is ("folder",), ("fifo",) or ("link", target).

def include_chain():
    files = {}
    depth = 40
    for i in range(1, depth + 1):
        nxt = [b"$INCLUDE inc%03d.ttt" % (i + 1)] if i < depth else [TRAIN]
        files["inc%03d.ttt" % i] = text([b"; link %d of the chain" % i] + nxt)
    script = demo_script() + text([b"$INCLUDE inc001.ttt"])
    return script, demo_stock(), files, f"a chain of {depth} includes, each including the next"


def include_cycle():
    files = {"a.ttt": text([b"$INCLUDE b.ttt", TRAIN]), "b.ttt": text([b"$INCLUDE a.ttt", b"$INCLUDE case.ttt"])}
    script = demo_script() + text([b"$INCLUDE a.ttt"])
    return script, demo_stock(), files, "a.ttt includes b.ttt, which includes a.ttt and the script itself"


def include_many():
    files = {"many%04d.ttt" % i: text([b"; include %d" % i]) for i in range(1500)}
    script = demo_script() + text([b"$INCLUDE many%04d.ttt" % i for i in range(1500)])
    return script, demo_stock(), files, "1,500 included files, past the 1,000 one read opens"


def big_lines():
    lines, size = [], 0
    while size < TEN_MB:
        lines.append(TRAIN)
        size += len(TRAIN) + 2
    return lines


def script_10mb():
    return one_path(big_lines()), demo_stock(), {}, "a scene of one path with 10 MB of train lines"


def include_10mb():
    script = text(SCENE_HEAD + [b"$PATH Y=60;W=E;D=R;SEQ=F;NL", b"$INCLUDE big.ttt", b"$ENDPATH", b"$ENDSCENE"])
    return script, demo_stock(), {"big.ttt": text(big_lines())}, "a path's lines in an include of 10 MB"


def picture_kind(name, data, what):
    def make():
        return demo_script(), demo_stock(), {name: data}, what
    return make


def gif_frame_65535():
    data = gif(200, 60, [(0, 0, 65535, 65535, 8, long_strings(60000))], colours=256)
    return demo_script(), demo_stock(), {"e40.gif": data}, \
        "e40.gif: a screen of 200 x 60 with an image of 65535 x 65535 pixels, 60,000 codes of about 4,000 pixels"


def gif_10000_frames():
    frames = [(i % 200, (i // 200) % 60, 1, 1, 2, one_pixel()) for i in range(10000)]
    return demo_script(), demo_stock(), {"e40.gif": gif(200, 60, frames)}, "e40.gif: 10,000 images of one pixel"


def special_picture(name, special, what):
    def make():
        return demo_script(), demo_stock(), {name: special}, what
    return make


def options_10000():
    opts = [b"$OPT K=OPT%05d;N=Option %d;V=1" % (i, i) for i in range(10000)]
    script = demo_script().replace(b"$STOCK case.stk", text(opts) + b"$STOCK case.stk")
    return script, demo_stock(), {}, "10,000 options"


def vehicles_10000():
    hundred = b",".join([b"WAGON_BOX"] * 100)
    lines = [b"$DEFINE HUNDRED=" + hundred, b"M=SIMPLE;C=DIESEL,10000*WAGON_BOX;V=8",
             b"M=SIMPLE;C=E40," + b",".join([b"HUNDRED"] * 100) + b";V=8"]
    script = text(SCENE_HEAD[:2] + [lines[0], SCENE_HEAD[2], b"$PATH Y=60;W=E;D=R;SEQ=F;NL"] + lines[1:] +
                  [b"$ENDPATH", b"$ENDSCENE"])
    return script, demo_stock(), {}, "lines of 10,000 vehicles, by a count and by a macro of 100 used 100 times"


def conditions_10000():
    opt = [b"$OPT K=DEEP;N=Deep;V=1"]
    inline = b"{DEEP?" * 1400 + TRAIN + b"}" * 1400  # within the reader's 10,000 characters
    opened = [b"{DEEP?"] * 10000
    closed = [b"}"] * 10000
    script = text(opt + SCENE_HEAD + [b"$PATH Y=60;W=E;D=R;SEQ=F;NL", inline] + opened + [TRAIN] + closed +
                  [b"$ENDPATH", b"$ENDSCENE"])
    return script, demo_stock(), {}, "conditions nested 1,400 deep in a line and 10,000 deep over lines"


def define_bomb():
    defs = [b"$DEFINE B0=E40"] + [b"$DEFINE B%d=B%d,B%d" % (i, i - 1, i - 1) for i in range(1, 41)]
    script = text(SCENE_HEAD[:2] + defs + SCENE_HEAD[2:] + [b"$PATH Y=60;W=E;D=R;SEQ=F;NL", b"M=SIMPLE;C=B40;V=8",
                                                            b"$ENDPATH", b"$ENDSCENE"])
    return script, demo_stock(), {}, "$DEFINE B40 doubling B39 down to E40: 2^40 vehicles"


def pdef_bomb():
    defs = [b"%DEF(P0=E40)"] + [b"%%DEF(P%d=%%P%d;,%%P%d;)" % (i, i - 1, i - 1) for i in range(1, 41)]
    script = text(SCENE_HEAD[:2] + defs + SCENE_HEAD[2:] + [b"$PATH Y=60;W=E;D=R;SEQ=F;NL", b"M=SIMPLE;C=%P40;V=8",
                                                            b"$ENDPATH", b"$ENDSCENE"])
    return script, demo_stock(), {}, "%DEF P40 doubling P39 down to E40: 2^40 characters"


def paths_2000():
    lines = list(SCENE_HEAD)
    for i in range(2000):
        lines += [b"$PATH Y=%d;W=E;D=R;SEQ=F" % (i % 200), TRAIN, b"$ENDPATH"]
    return text(lines + [b"$ENDSCENE"]), demo_stock(), {}, "a scene of 2,000 paths"


def sections_2000():
    lines = SCENE_HEAD[:2]
    for i in range(2000):
        lines += [b"$SECTION Y=%d;DY=150;SEQ=F" % (i % 400), TRAIN, b"$ENDSECTION"]
    return text(lines), demo_stock(), {}, "2,000 sections"


def lines_10000():
    lines = SCENE_HEAD[:2] + [b"$SECTION Y=0;DY=400;SEQ=R;AB=10;BL=10"] + [TRAIN + b";TX=%d" % i for i in range(10000)]
    return text(lines + [b"$ENDSECTION"]), demo_stock(), {}, "a section of 10,000 lines"


def defines_100000():
    defs = [b"$DEFINE D%06d=E40,COACH_A" % i for i in range(100000)]
    return text(SCENE_HEAD[:2] + defs) + demo_script(), demo_stock(), {}, "100,000 macros defined before the scene"


KEYWORDS = ("OPT OPTION OPTCMD OPTSUB OPTEND OPTGDEF INFO MINVER SPLASH HLPWEB URL NOAUTHORS NOCAT NORAIL "
            "VERSION NOSTOPONMOVE NOSTOPONKEY NOSTOPONCLICK SKIPERR PHASESTEP BGCOLOR WAY INCLUDE INC REQUIRE DEF "
            "DEFINE MDEF ABOVE ACCEL BELOW BRAKE COPDIST COPSPEED IMGY INITIAL_SPEED MAXLINE MINSPACE RANDOM "
            "RANDOMIZE SPEED TX TXB TXC TXX TXY USECACHE USEDEFDIR ENV SET CSET SEQ STOCK BACKGROUND "
            "SECTION POOL GROUP LINE SCENE PATH ENDPATH ENDSCENE ENDLINE ENDGROUP ENDPOOL ENDSECTION PRGV DLLV "
            "GSCP POLE ERR ERROR EXIT END").split()  # the last ones end the read
PARAMETERS = ("C C1 C2 C3 D V P B T T1 T2 T3 T4 TE TB A W A1 B1 A2 B2 M TX TXB TXC TXX TXY AB BL DX DY X Y VH BG FG TG "
              "TBG XG WE WA WT WM WL WR WP CD CV IV NL LC FIN SEQ POOL AP L ML MS").split()


# Keywords whose empty value the reader refuses (and so ends the read): put last, one of them.
REFUSED_EMPTY = set("BACKGROUND BGCOLOR TXB TXC OPT OPTION OPTEND INCLUDE INC REQUIRE ERR ERROR EXIT END ENDPATH "
                    "ENDSCENE ENDLINE ENDGROUP ENDPOOL ENDSECTION PATH POOL".split())


def empty_keywords():
    taken = [k for k in KEYWORDS if k not in REFUSED_EMPTY]
    lines = [b"$" + k.encode() for k in taken] + [b"$" + k.encode() + b" " for k in taken]
    lines += SCENE_HEAD + [b"$PATH", b";".join(p.encode() + b"=" for p in PARAMETERS), b"M=;C=;V=", b"$ENDPATH",
                           b"$PATH " + b";".join(p.encode() + b"=" for p in PARAMETERS), TRAIN, b"$ENDPATH",
                           b"$ENDSCENE", b"$ENDSCENE", b"$OPT"]
    return text(lines), demo_stock(), {}, "every keyword alone and with a blank, every parameter empty"


def stock_with_more(count, digits):
    """The demo stock with `count` more vehicles named V and `digits` digits, two of them in a train."""
    stock = demo_stock().replace(b"$STOCKCNT 15", b"$STOCKCNT %d" % (count + 15))
    name = b"V%%0%dd" % digits
    extra = b"".join(name % i + b";RE *YOV;G;;e40.gif;[ET:PANTO,21,0]\r\n" for i in range(count))
    stock = stock.replace(b"$ENDSTOCK", extra + b"$ENDSTOCK", 1)
    train = b"M=SIMPLE;C=" + name % (count - 1) + b"," + name % 1 + b",6*WAGON"
    script = demo_script().replace(b"M=SIMPLE;C=E40,6*WAGON", train)
    return script, stock, {}, "the demo stock with %s more vehicles, two of them in a train" % f"{count:,}"


def stock_10000():
    return stock_with_more(10000, 5)


# --- Damaged files and files that are no files.

def stock_number(v):
    """A number of a version-4 binary stock."""
    return bytes([v]) if 0 <= v < 0x80 else b"\xf0" + struct.pack(">I", v & 0xFFFFFFFF)


def stock_text(t):
    return stock_number(len(t)) + t


# No languages or texts, height 58, black, no authors, libraries or categories.
STOCK_HEAD = b"".join(stock_number(v) for v in (0, 0, 58)) + b"\0\0\0" + stock_number(0) * 3


def zipped_with_zeros(body, zero_mib):
    """A compressed stock: body and zero_mib MiB of zeros, deflated a MiB at a time (each
    piece ends in a full flush and stands alone), so 200 MiB take no time to make."""
    z = zlib.compressobj(9)
    out = z.compress(body) + z.flush(zlib.Z_FULL_FLUSH)
    piece = z.compress(bytes(1 << 20)) + z.flush(zlib.Z_FULL_FLUSH)
    end = z.flush(zlib.Z_FINISH)
    a, b = 1, 0
    for c in body:
        a = (a + c) % 65521
        b = (b + a) % 65521
    b = (b + a * zero_mib * (1 << 20)) % 65521  # zeros add the running sum only
    end = end[:-4] + struct.pack(">I", (b << 16) | a)
    return b"StkZ04" + out + piece * zero_mib + end + b"StkZ04"


def binary_stock_script():
    return demo_script().replace(b"$STOCK case.stk", b"$STOCK case.stb")


def stock_bin_zeros():
    body = STOCK_HEAD + stock_number(0) * 4 + stock_number(200000000)
    return binary_stock_script(), demo_stock(), {"case.stb": zipped_with_zeros(body, 200)}, \
        "case.stb: 200 KB of compressed stock whose 200,000,000 description texts inflate from 200 MB of zeros"


def stock_bin_odd():
    entry = stock_text(b"E40") + b"RE\0" + stock_number(0x7FFF) + stock_text(b"x") + stock_text(b"")
    body = STOCK_HEAD + stock_number(0) + stock_number(1) + entry + stock_number(0x7FFFFFFF) + stock_number(60000)
    body += stock_number(0) * 3
    data = b"StkZ04" + zlib.compress(body) + b"garbage after the stream"
    return binary_stock_script(), demo_stock(), {"case.stb": data}, \
        "case.stb: an entry of author 60000 and description 2^31-1, garbage after the compressed body"


def stock_bin_cut():
    entry = stock_text(b"E40") + b"RE\0" + stock_number(0x7FFF) + stock_text(b"x") + stock_text(b"")
    body = STOCK_HEAD + stock_number(0) + stock_number(1) + entry + stock_number(0) * 5
    data = b"StkZ04" + zlib.compress(body)
    return binary_stock_script(), demo_stock(), {"case.stb": data[:len(data) // 2]}, \
        "case.stb: a compressed stock cut in half"


def special_script(special, what):
    def make():
        return special, demo_stock(), {}, what
    return make


def stock_fifo():
    return demo_script(), ("fifo",), {}, "case.stk, the recent stock and the script's, is a pipe nobody writes"


def with_files(make, files):
    """The case of make with more files beside it (settings, markers)."""
    def made():
        script, stock, own, what = make()
        return script, stock, dict(own, **files), what
    return made


def demo_case(what):
    return lambda: (demo_script(), demo_stock(), {}, what)


SETTINGS_KEY = b"[HKEY_CURRENT_USER\\Software\\Vantrel\\Yov]"
HUGE_SETTINGS = [b'"LCMX"=dword:7fffffff', b'"SpeedW"=dword:ffffffff', b'"NStpClkW"=dword:ffffffff',
                 b'"LimLenVW"=dword:80000000', b'"LimProcVW"=dword:7fffffff', b'"DrawAlgW"=dword:ffffffff',
                 b'"ColTrans"=dword:ffffffff', b'"DDX"=dword:7fffffff', b'"Cache"=dword:ffffffff']


def settings(lines):
    return text([b"", SETTINGS_KEY] + lines)


def cache_case(content, what):
    """A picture cache beside the demo stock, read in cache mode 3 (it keeps and appends)."""
    return with_files(demo_case(what), {"case.tca": content, "settings.reg": settings([b'"Cache"=dword:00000003'])})


def cache_header(list_end, area_end, data_end, size):
    data = b"TCA2" + struct.pack("<III", list_end, area_end, data_end)
    return data + bytes(size - len(data))


def recent_10000():
    lines = [b'"Conf%02d"="/nonexistent/script%05d.ttt"' % (i, i) for i in range(2, 10002)]
    lines += [b'"Stock%02d"="/proc/self/mem%d"' % (i, i) for i in range(2, 10002)]
    return with_files(demo_case("recent lists of 10,000 more scripts that are missing and stocks that are no files"),
                      {"settings.reg": settings(lines)})()


def stock_100000():
    return stock_with_more(100000, 6)


def macro_walk():
    body = b"%E;" * 1000 + b"%M;"
    lines = [b"%DEF(E=)", b"%*DEF(M=" + body + b")", b"$PATH Y=60;W=E;D=R;SEQ=F;NL", b"%M;", TRAIN, b"$ENDPATH"]
    return text(SCENE_HEAD + lines + [b"$ENDSCENE"]), demo_stock(), {}, \
        "a macro of 1,000 references to an empty macro, then itself, used on a path's line"


# --- The fourth round: an error log that is a pipe, settings of the wrong type, a macro
# fan-out, names that are no file, codes that now say why.

def error_log_fifo():
    """The demo with a background picture that is not there, so the show logs at once, and
    the error log a pipe nobody reads (errlog.special: the campaign makes it)."""
    script = demo_script().replace(b"demo_land.gif:0..100", b"nothere.gif:0..100")
    return script, demo_stock(), {"errlog.special": b"fifo\n"}, \
        "the error log Rolvane.err is a pipe nobody reads, and the scene logs a picture that is not there"


# Every numeric setting a show reads, windowed and full screen, and the display mode's.
SHOW_NUMBERS = ("Cache RandomW RandomF NStpClkW NStpClkF NStpMovW NStpMovF NStpKeyW NStpKeyF SpeedW SpeedF LimLenBW "
                "LimLenBF LimLenVW LimLenVF LimLinBW LimLinBF LimLinVW LimLinVF LimProcBW LimProcBF LimProcVW LimProcVF "
                "SkipErrW SkipErrF DrawAlgW DrawAlgF ColTrans Priority Music UseDefDir StbZ TvlZ DDA DDX DDY DDB DDF "
                "LCMX").split()


def wrong_type_settings(data, what):
    lines = [b'"%s"=%s' % (name.encode(), data) for name in SHOW_NUMBERS]
    return with_files(demo_case(f"every numeric setting of the show and the display mode {what}"),
                      {"settings.reg": settings(lines)})


def macro_fanout():
    """The fuzzer's fan-out (fuzz/corpus/fuzz_timetable/macro-fanout-of-definitions) as a
    script: its five control bytes left out."""
    with open(os.path.join(ROOT, "fuzz", "corpus", "fuzz_timetable", "macro-fanout-of-definitions"), "rb") as f:
        script = f.read()[5:]
    return script, demo_stock(), {}, \
        "a macro of 600 references to an empty macro that defines more macros each time and uses itself (759 bytes)"


def recent_script(special, what):
    return lambda: (special, demo_stock(), {}, what)


def recent_stock(special, what):
    return lambda: (demo_script(), special, {}, what)


def stock_bin_long_name():
    entry = stock_text(b"L" * 4000) + b"RE\0" + stock_number(0x7FFF) + stock_text(b"x") + stock_text(b"")
    body = STOCK_HEAD + stock_number(0) + stock_number(1) + entry + stock_number(0) * 5
    return binary_stock_script(), demo_stock(), {"case.stb": b"StkZ04" + zlib.compress(body) + b"StkZ04"}, \
        "case.stb: an entry name of 4,000 characters"


def include_loop():
    return demo_script() + text([b"$INCLUDE loop.ttt"]), demo_stock(), {"loop.ttt": ("link", "loop.ttt")}, \
        "an $INCLUDE of loop.ttt, a link to itself"


KINDS = {
    "include-chain": include_chain,
    "include-cycle": include_cycle,
    "include-1500": include_many,
    "script-10mb": script_10mb,
    "include-10mb": include_10mb,
    "gif-65535-vehicle": picture_kind("e40.gif", b"GIF89a\xff\xff\xff\xff\xf7\x00\x00",
                                      "e40.gif: a screen of 65535 x 65535 and nothing else, 13 bytes"),
    "gif-65535-background": picture_kind("demo_land.gif", gif(65535, 65535, [(0, 0, 1, 1, 2, one_pixel())]),
                                         "demo_land.gif: a screen of 65535 x 65535 and one pixel"),
    "gif-1x30000": picture_kind("e40.gif", gif(1, 30000, [(0, 0, 1, 1, 2, one_pixel())]), "e40.gif: 1 x 30000"),
    "gif-0x0": picture_kind("e40.gif", gif(0, 0, [(0, 0, 1, 1, 2, one_pixel())]), "e40.gif: a screen of 0 x 0"),
    "gif-frame-65535": gif_frame_65535,
    "gif-10000-frames": gif_10000_frames,
    "bmp-65535": lambda: (demo_script().replace(b"demo_land.gif:0..100", b"huge.bmp:0..100"), demo_stock(),
                          {"huge.bmp": bmp_rle(65535, 65535)}, "a background BMP, run-length, of 65535 x 65535"),
    # The JPEG library reads no side past 65500.
    "jpeg-60000": lambda: (one_path([TRAIN + b";TG=(huge.jpg:50)"]), demo_stock(),
                           {"huge.jpg": jpeg_header(60000, 60000)}, "a line's temporary background, a JPEG of 60000 x 60000"),
    "jpeg-fifo": lambda: (one_path([TRAIN + b";TG=(pipe.jpg:50)"]), demo_stock(), {"pipe.jpg": ("fifo",)},
                          "a line's temporary background, a JPEG that is a named pipe nobody writes"),
    "picture-folder": special_picture("e40.gif", ("folder",), "e40.gif is a folder"),
    "picture-fifo": special_picture("e40.gif", ("fifo",), "e40.gif is a named pipe nobody writes"),
    "picture-dev-zero": special_picture("demo_land.gif", ("link", "/dev/zero"), "demo_land.gif links to /dev/zero"),
    "options-10000": options_10000,
    "vehicles-10000": vehicles_10000,
    "conditions-10000": conditions_10000,
    "define-bomb": define_bomb,
    "pdef-bomb": pdef_bomb,
    "paths-2000": paths_2000,
    "sections-2000": sections_2000,
    "lines-10000": lines_10000,
    "defines-100000": defines_100000,
    "empty-keywords": empty_keywords,
    "stock-10000": stock_10000,
    "stock-bin-zeros": stock_bin_zeros,
    "stock-bin-odd": stock_bin_odd,
    "stock-bin-cut": stock_bin_cut,
    "recent-script-fifo": special_script(("fifo",), "case.ttt, the recent script, is a pipe nobody writes"),
    "recent-script-folder": special_script(("folder",), "case.ttt, the recent script, is a folder"),
    "recent-script-loop": special_script(("link", "case.ttt"), "case.ttt, the recent script, is a link to itself"),
    "recent-script-dev-zero": special_script(("link", "/dev/zero"), "case.ttt, the recent script, links to /dev/zero"),
    "recent-stock-fifo": stock_fifo,
    "registry-fifo": with_files(demo_case("the settings file registry.reg is a pipe nobody writes"),
                                {"registry.special": b"fifo\n"}),
    "settings-huge": with_files(demo_case("settings of 0x7fffffff, 0xffffffff and 0x80000000: canvas width, speed, "
                                          "flags, limits, drawing method, display mode, cache mode"),
                                {"settings.reg": settings(HUGE_SETTINGS)}),
    "cache-cut": cache_case(b"TCA2\0\0\0\0\0\0", "case.tca: a picture cache cut to 10 bytes, in cache mode 3"),
    "cache-header": cache_case(cache_header(8, 0xFFFFFFF0, 0xFFFFFFF0, 4096),
                               "case.tca: a picture cache whose header ends its list inside itself, in cache mode 3"),
    "cache-fifo": cache_case(("fifo",), "case.tca: the picture cache is a pipe nobody writes, in cache mode 3"),
    "macro-walk": macro_walk,
    "recent-10000": recent_10000,
    "stock-100000": stock_100000,
    "errlog-fifo": error_log_fifo,
    "settings-text": wrong_type_settings(b'"junk"', 'as the text "junk"'),
    "settings-empty-text": wrong_type_settings(b'""', "as an empty text"),
    "settings-binary": wrong_type_settings(b"hex:ff,01", "as binary data"),
    "settings-hex7": wrong_type_settings(b"hex(7):34,32,00,00", "as a list of texts, hex(7)"),
    "macro-fanout": macro_fanout,
    "recent-script-missing": recent_script(("missing",), "case.ttt, given to /addcnf, is not there"),
    "recent-script-dangling": recent_script(("link", "gone.ttt"), "case.ttt, given to /addcnf, links to nothing"),
    "recent-stock-missing": recent_stock(("missing",), "case.stk, given to /addstk and named by $STOCK, is not there"),
    "recent-stock-dangling": recent_stock(("link", "gone.stk"),
                                          "case.stk, given to /addstk and named by $STOCK, links to nothing"),
    "stock-bin-long-name": stock_bin_long_name,
    "include-loop": include_loop,
    "picture-dangling": special_picture("e40.gif", ("link", "gone.gif"), "e40.gif links to nothing"),
}

# The name the error log must mention for a kind that damages a file or a setting: the
# campaign's "named" column.
NAMED = {
    "stock-bin-zeros": "case.stb", "stock-bin-odd": "case.stb", "stock-bin-cut": "case.stb",
    "recent-script-fifo": "case.ttt", "recent-script-folder": "case.ttt", "recent-script-loop": "case.ttt",
    "recent-script-dev-zero": "case.ttt", "recent-stock-fifo": "case.stk", "registry-fifo": "registry.reg",
    "settings-huge": "LCMX", "cache-cut": "case.tca", "cache-header": "case.tca", "cache-fifo": "case.tca",
    "picture-folder": "e40.gif", "picture-fifo": "e40.gif", "picture-dev-zero": "demo_land.gif",
    "jpeg-fifo": "pipe.jpg", "gif-65535-vehicle": "e40.gif", "gif-65535-background": "demo_land.gif",
    "gif-1x30000": "e40.gif", "gif-frame-65535": "e40.gif", "bmp-65535": "huge.bmp", "jpeg-60000": "huge.jpg",
    "errlog-fifo": "Rolvane.err", "settings-text": "SpeedW", "settings-empty-text": "SpeedW",
    "settings-binary": "SpeedW", "settings-hex7": "SpeedW", "macro-fanout": "case.ttt",
    "recent-script-missing": "case.ttt", "recent-script-dangling": "case.ttt", "recent-stock-missing": "case.stk",
    "recent-stock-dangling": "case.stk", "stock-bin-long-name": "case.stb",
    "include-loop": "loop.ttt", "picture-dangling": "e40.gif",
}


# Seconds the sanitizer build takes to read a kind's case before its show runs (10 MB read at
# about a second in the optimised build, ten times that under the sanitizers; 100,000 macros
# defined took the four seconds a case is watched on a loaded machine): the campaign
# waits these out, then until a second in which the show no longer kept a core busy (for at
# most three times as long), before its own seconds, so that the reading is not taken for a
# busy show.
READING_SECONDS = {"script-10mb": 20, "include-10mb": 20, "stock-100000": 10, "defines-100000": 10}


def place(folder, name, content):
    path = os.path.join(folder, name)
    if os.path.lexists(path):
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
    if isinstance(content, bytes):
        with open(path, "wb") as f:
            f.write(content)
    elif content[0] == "missing":
        pass
    elif content[0] == "folder":
        os.mkdir(path)
    elif content[0] == "fifo":
        os.mkfifo(path)
    else:
        os.symlink(content[1], path)


def make_kind(kind, folder):
    """Writes the kind's case into folder; returns what it is."""
    script, stock, files, what = KINDS[kind]()
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    for picture in os.listdir(DEMO):
        if picture.endswith(".gif"):
            os.symlink(os.path.join(DEMO, picture), os.path.join(folder, picture))
    place(folder, "case.ttt", script)
    place(folder, "case.stk", stock)
    for name, content in files.items():
        place(folder, name, content)
    with open(os.path.join(folder, "what.txt"), "w") as f:
        f.write(what + "\n")
    if kind in NAMED:
        with open(os.path.join(folder, "named.txt"), "w") as f:
            f.write(NAMED[kind] + "\n")
    return what


def make_kinds(out, kinds):
    """Writes the named kinds under out; returns [(kind, folder, what)]."""
    return [(kind, os.path.join(out, kind), make_kind(kind, os.path.join(out, kind))) for kind in kinds]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--kinds", default=",".join(KINDS), help="comma-separated, default all")
    args = parser.parse_args()
    for kind, _, what in make_kinds(args.out, [k for k in args.kinds.split(",") if k]):
        print(f"{kind}: {what}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
