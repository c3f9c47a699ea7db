#!/usr/bin/env python3
"""The bad-input campaign's own rules: how a case is sorted (tools/damaged_script_campaign.py),
and that every kind of tools/damaged_kinds.py is made the same every time, with the pipes,
folders and links it says and pictures whose headers claim what the kind is about."""
import filecmp
import os
import pathlib
import stat
import struct
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True
TOOLS = pathlib.Path(__file__).resolve().parents[2] / "tools"
sys.path.insert(0, str(TOOLS))
import damaged_kinds  # noqa: E402
import damaged_script_campaign as campaign  # noqa: E402


class Sorting(unittest.TestCase):
    def test_the_first_class_that_applies(self):
        gb, mb = 2_000_000, 100_000  # resident kB
        big_log = b"x" * (campaign.LOG_LIMIT + 1)
        cases = [
            # stderr, hang, returncode, ended early, CPU share, peak kB, log, class
            ("ERROR: AddressSanitizer: heap-use-after-free", True, 1, False, 1.0, gb, big_log, "sanitizer report"),
            ("", True, -9, False, 1.0, gb, big_log, "hang"),
            ("", False, -11, True, None, gb, b"", "crash"),
            ("", False, 0, False, 0.95, gb, big_log, "cpu over 90 %"),
            ("", False, 0, True, 0.95, gb, big_log, "memory over 1 GB"),  # ended by itself: no busy core
            ("", False, 0, False, 0.2, gb, big_log, "memory over 1 GB"),
            ("", False, 0, False, 0.2, mb, big_log, "log over 1 MB"),
            ("", False, 0, False, 0.2, mb, b"a line", "error logged"),
            ("", False, 0, False, 0.2, mb, b"", "clean"),
        ]
        for stderr, hang, code, early, share, peak, log, expected in cases:
            said = [line for line in log.decode().splitlines() if line]
            first = said[0] if said else ""
            got = campaign.classify(stderr, hang, code, early, share, peak, log, said, first)[0]
            self.assertEqual(got, expected, (stderr, hang, code, early, share, peak, len(log)))
        self.assertEqual(campaign.CLASSES[:6], ["sanitizer report", "crash", "hang", "cpu over 90 %",
                                                "memory over 1 GB", "log over 1 MB"])
        self.assertEqual(campaign.BAD, set(campaign.CLASSES[:6]))

    def test_kinds_are_named_as_given(self):
        self.assertEqual(campaign.kinds_named("all"), list(damaged_kinds.KINDS))
        self.assertEqual(campaign.kinds_named("none"), [])
        self.assertEqual(campaign.kinds_named("paths-2000,gif-0x0"), ["paths-2000", "gif-0x0"])
        with self.assertRaises(SystemExit):
            campaign.kinds_named("no-such-kind")


class Kinds(unittest.TestCase):
    def test_every_kind_is_made_the_same_every_time(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            for kind in damaged_kinds.KINDS:
                damaged_kinds.make_kind(kind, os.path.join(a, kind))
                damaged_kinds.make_kind(kind, os.path.join(b, kind))
                for name in ("case.ttt", "case.stk", "what.txt"):
                    first, second = os.path.join(a, kind, name), os.path.join(b, kind, name)
                    if not os.path.lexists(first):  # a name given that is not there
                        self.assertFalse(os.path.lexists(second), (kind, name))
                        continue
                    if not stat.S_ISREG(os.lstat(first).st_mode):  # a pipe, a folder or a link, never read
                        self.assertEqual(stat.S_IFMT(os.lstat(first).st_mode), stat.S_IFMT(os.lstat(second).st_mode))
                        continue
                    self.assertTrue(filecmp.cmp(first, second, shallow=False), (kind, name))

    def test_damaged_files_are_what_the_kinds_say(self):
        with tempfile.TemporaryDirectory() as out:
            def made(kind, name):
                damaged_kinds.make_kind(kind, os.path.join(out, kind))
                return os.path.join(out, kind, name)

            stock = made("stock-bin-zeros", "case.stb")
            self.assertLess(os.path.getsize(stock), 300_000)
            with open(stock, "rb") as f:
                data = f.read()
            inflater = zlib.decompressobj()
            inflated, rest = 0, data[6:]
            while rest and not inflater.eof:
                inflated += len(inflater.decompress(rest, 1 << 24))
                rest = inflater.unconsumed_tail
            self.assertTrue(inflater.eof)  # a whole stream, its check value right
            self.assertGreater(inflated, 200_000_000)
            self.assertTrue(stat.S_ISFIFO(os.lstat(made("recent-script-fifo", "case.ttt")).st_mode))
            self.assertTrue(stat.S_ISFIFO(os.lstat(made("recent-stock-fifo", "case.stk")).st_mode))
            self.assertTrue(stat.S_ISFIFO(os.lstat(made("cache-fifo", "case.tca")).st_mode))
            self.assertEqual(os.readlink(made("recent-script-loop", "case.ttt")), "case.ttt")
            with open(made("cache-cut", "case.tca"), "rb") as f:
                self.assertEqual(f.read(), b"TCA2" + bytes(6))
            with open(made("settings-huge", "settings.reg"), "rb") as f:
                self.assertIn(b'"LCMX"=dword:7fffffff', f.read())
            with open(made("registry-fifo", "registry.special"), "rb") as f:
                self.assertEqual(f.read(), b"fifo\n")
            with open(made("errlog-fifo", "errlog.special"), "rb") as f:
                self.assertEqual(f.read(), b"fifo\n")
            for kind, stored in (("settings-text", b'"junk"'), ("settings-empty-text", b'""'),
                                 ("settings-binary", b"hex:ff,01"), ("settings-hex7", b"hex(7):34,32,00,00")):
                with open(made(kind, "settings.reg"), "rb") as f:
                    lines = f.read()
                for name in damaged_kinds.SHOW_NUMBERS:
                    self.assertIn(b'"%s"=%s' % (name.encode(), stored), lines)
            self.assertFalse(os.path.lexists(made("recent-script-missing", "case.ttt")))
            self.assertEqual(os.readlink(made("recent-stock-dangling", "case.stk")), "gone.stk")
            with open(made("macro-fanout", "case.ttt"), "rb") as f:
                self.assertEqual(len(f.read()), 759)
            for kind, name in damaged_kinds.NAMED.items():
                with open(made(kind, "named.txt")) as f:
                    self.assertEqual(f.read().strip(), name)

    def test_pictures_are_what_the_kinds_say(self):
        with tempfile.TemporaryDirectory() as out:
            def made(kind, name):
                damaged_kinds.make_kind(kind, os.path.join(out, kind))
                return os.path.join(out, kind, name)

            self.assertTrue(stat.S_ISFIFO(os.lstat(made("picture-fifo", "e40.gif")).st_mode))
            self.assertTrue(stat.S_ISFIFO(os.lstat(made("jpeg-fifo", "pipe.jpg")).st_mode))
            self.assertTrue(os.path.isdir(made("picture-folder", "e40.gif")))
            self.assertEqual(os.readlink(made("picture-dev-zero", "demo_land.gif")), "/dev/zero")
            with open(made("gif-65535-vehicle", "e40.gif"), "rb") as f:
                self.assertEqual(f.read(), b"GIF89a\xff\xff\xff\xff\xf7\x00\x00")
            with open(made("gif-1x30000", "e40.gif"), "rb") as f:
                self.assertEqual(struct.unpack("<HH", f.read()[6:10]), (1, 30000))
            with open(made("bmp-65535", "huge.bmp"), "rb") as f:
                bmp = f.read()
            self.assertEqual(struct.unpack("<iiHHI", bmp[18:34]), (65535, 65535, 1, 8, 1))
            with open(made("gif-10000-frames", "e40.gif"), "rb") as f:
                self.assertEqual([i[2:] for i in images(f.read())], [(1, 1)] * 10000)
            with open(made("gif-frame-65535", "e40.gif"), "rb") as f:
                data = f.read()
            self.assertEqual(struct.unpack("<HH", data[6:10]), (200, 60))
            self.assertEqual([i[2:] for i in images(data)], [(65535, 65535)])


def images(gif):
    """The (left, top, width, height) of each image of a GIF, walking its blocks."""
    at = 13 + (3 * (2 << (gif[10] & 7)) if gif[10] & 0x80 else 0)
    found = []

    def skip_sub_blocks(at):
        while gif[at] != 0:
            at += 1 + gif[at]
        return at + 1

    while gif[at] != ord(";"):
        if gif[at] == ord("!"):
            at = skip_sub_blocks(at + 2)
            continue
        found.append(struct.unpack("<HHHH", gif[at + 1:at + 9]))
        packed = gif[at + 9]
        at += 10 + (3 * (2 << (packed & 7)) if packed & 0x80 else 0)
        at = skip_sub_blocks(at + 1)  # past the code size
    return found


if __name__ == "__main__":
    unittest.main()
