// Bitmaps of 32- and 64-bit PE resource libraries, read as data: the headers locate the
// resource directory, whose bitmap branch (type, name, language) is walked once, with
// every offset checked, when the library is opened. The walk never goes deeper than the
// three levels, so a directory that points back at itself is refused, not followed.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/events.h"
#include "engine/pictures/current_picture.h"
#include "engine/pictures/resource.h"
#include "platform/codepage.h"

namespace lvk {

namespace {

// Resource type 2 at the root level; ReadBitmaps compares each root entry's first field with it,
// and a named root entry carries the high bit, so only the numbered entry 2 can match.
constexpr uint32_t kRtBitmap = 2;
// In an entry's target field this bit marks a subdirectory; in its name field it marks a name
// string. Cleared with ~, the rest is an offset from the resource root.
constexpr uint32_t kSubdirectory = 0x80000000u;

// Taken from a 40-byte section header: va at 12, virtualSize at 8, rawSize at 16, rawOffset at 20.
struct Section {
    uint32_t va, virtualSize, rawSize, rawOffset;
};

// ParseHeaders must run before ReadBitmaps, which needs sections_ and the resource address. U16
// and U32 read without checks, so each caller first proves the bytes with Has, Directory or
// ReadName.
class PeReader {
public:
    explicit PeReader(const std::vector<uint8_t>& image) : d_(image) {}

    // Checked without overflowing: at is compared with the size first, then n with what remains.
    // Example: size 100, at 90, n 20 gives 20 > 10, false.
    bool Has(uint64_t at, uint64_t n) const { return at <= d_.size() && n <= d_.size() - at; }
    uint16_t U16(uint64_t at) const { return Le16(&d_[at]); }
    uint32_t U32(uint64_t at) const { return Le32(&d_[at]); }

    int32_t ParseHeaders() {
        if (!Has(0, 0x40) || d_[0] != 'M' || d_[1] != 'Z') return kWinBadExeFormat;
        const uint64_t pe = U32(0x3C);
        if (!Has(pe, 24) || std::memcmp(&d_[pe], "PE\0\0", 4) != 0) return kWinBadExeFormat;
        const uint64_t coff = pe + 4;
        const uint16_t sections = U16(coff + 2);
        const uint16_t optSize = U16(coff + 16);
        const uint64_t opt = coff + 20;
        // At least 2 bytes, so the magic at opt can be read.
        if (!Has(opt, optSize) || optSize < 2) return kWinBadExeFormat;
        uint64_t countAt, dirs;
        // Magic 0x10B is PE32 and 0x20B is PE32+; the count of data directories and the
        // directories themselves sit 16 bytes further on in the wider header.
        switch (U16(opt)) {
        case 0x10B: countAt = 92, dirs = 96; break;
        case 0x20B: countAt = 108, dirs = 112; break;
        default: return kWinBadExeFormat;
        }
        // The directory count must lie inside the optional header.
        if (optSize < countAt + 4) return kWinBadExeFormat;
        const uint32_t dirCount = U32(opt + countAt);
        // The resource directory is data directory 2.
        if (dirCount > 2 && optSize >= dirs + 3 * 8) {
            // Without a resource directory both fields stay 0, so ReadBitmaps returns 0 and
            // hasBitmapType stays false.
            resourceRva_ = U32(opt + dirs + 2 * 8);
            resourceSize_ = U32(opt + dirs + 2 * 8 + 4);
        }
        const uint64_t table = opt + optSize;
        // One check covers every section header read in the loop below.
        if (!Has(table, uint64_t{sections} * 40)) return kWinBadExeFormat;
        for (uint16_t i = 0; i < sections; ++i) {
            const uint64_t s = table + 40u * i;
            sections_.push_back(Section{U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
        }
        return 0;
    }

    // The file offset of an address of the loaded image and the bytes that follow it in
    // its section (and in the file); false when no section holds it.
    bool Map(uint32_t rva, uint64_t& offset, uint64_t& available) const {
        for (const Section& s : sections_) {
            // The larger of the two sizes bounds the section, so an address past the virtual size
            // but within the raw data still maps. The first section holding the address decides.
            const uint64_t span = std::max(s.virtualSize, s.rawSize);
            if (rva < s.va || rva - uint64_t{s.va} >= span) continue;
            const uint64_t delta = rva - uint64_t{s.va};
            if (delta >= s.rawSize) return false;  // in the section's zero-filled tail
            offset = uint64_t{s.rawOffset} + delta;
            if (offset >= d_.size()) return false;
            // Clipped by both the section's raw data and the file end. Example: rawSize 0x200,
            // delta 0x50 and a long enough file give 0x1B0.
            available = std::min<uint64_t>(s.rawSize - delta, d_.size() - offset);
            return true;
        }
        return false;
    }

    // root_ becomes the file offset of the resource directory and region_ the bytes after it.
    // Every later offset is relative to root_ and checked against region_. Only the first type-2
    // entry is read.
    int32_t ReadBitmaps(PeLibrary& out) {
        if (resourceRva_ == 0 || resourceSize_ == 0) return 0;
        if (!Map(resourceRva_, root_, region_)) return kWinResourceDataNotFound;
        uint32_t named, ids;
        if (!Directory(0, named, ids)) return kWinResourceDataNotFound;
        for (uint32_t i = 0; i < named + ids; ++i) {
            const uint64_t e = root_ + 16 + 8u * i;
            if (U32(e) != kRtBitmap) continue;
            const uint32_t target = U32(e + 4);
            // A type entry that points straight at data is refused as damaged.
            if ((target & kSubdirectory) == 0) return kWinResourceDataNotFound;
            out.hasBitmapType = true;
            return ReadNames(target & ~kSubdirectory, out);
        }
        return 0;
    }

private:
    // A directory at that offset from the root, with its entries inside the region.
    bool Directory(uint64_t at, uint32_t& named, uint32_t& ids) const {
        // 16-byte header with the named and numbered entry counts at 12 and 14, then 8 bytes per
        // entry. At most 131070 entries, so the 64-bit product cannot overflow.
        if (at > region_ || region_ - at < 16) return false;
        named = U16(root_ + at + 12);
        ids = U16(root_ + at + 14);
        return (named + ids) * 8ull <= region_ - at - 16;
    }

    // One PeBitmap per entry of the name level, pushed in directory order.
    int32_t ReadNames(uint64_t at, PeLibrary& out) {
        uint32_t named, ids;
        if (!Directory(at, named, ids)) return kWinResourceDataNotFound;
        for (uint32_t i = 0; i < named + ids; ++i) {
            const uint64_t e = root_ + at + 16 + 8u * i;
            const uint32_t nameField = U32(e);
            const uint32_t target = U32(e + 4);
            PeBitmap b;
            if (nameField & kSubdirectory) {
                if (!ReadName(nameField & ~kSubdirectory, b.name)) return kWinResourceDataNotFound;
                b.named = true;
            } else {
                // A numbered entry keeps only the low 16 bits of its name field.
                b.id = static_cast<uint16_t>(nameField);
            }
            // Below the name comes the language level, whose entries must be data.
            uint32_t langNamed, langIds;
            if ((target & kSubdirectory) == 0) return kWinResourceDataNotFound;
            const uint64_t langs = target & ~kSubdirectory;
            if (!Directory(langs, langNamed, langIds)) return kWinResourceDataNotFound;
            // Names may share one large language directory: each walks it again.
            if (LongWorkStopped(sinceStopAsked_, 1 + uint64_t{langNamed} + langIds)) return kWinOperationAborted;
            // Every language entry must point at data, not at a further directory, so the walk
            // never goes below this level.
            for (uint32_t k = 0; k < langNamed + langIds; ++k)
                if (U32(root_ + langs + 16 + 8u * k + 4) & kSubdirectory) return kWinResourceDataNotFound;
            // Only the first language's data is used. With no languages the bitmap is still
            // listed, with dataPresent false and size 0.
            if (langNamed + langIds > 0) {
                // A data entry is 16 bytes: the image address at 0, the size at 4.
                const uint64_t data = U32(root_ + langs + 16 + 4);
                if (data > region_ || region_ - data < 16) return kWinResourceDataNotFound;
                const uint32_t rva = U32(root_ + data);
                b.size = U32(root_ + data + 4);
                uint64_t available = 0;
                // dataPresent is false when the address is in no section or the size exceeds the
                // bytes behind it; LoadDllBitmap refuses such bitmaps.
                b.dataPresent = Map(rva, b.offset, available) && b.size <= available;
            }
            out.bitmaps.push_back(std::move(b));
        }
        return 0;
    }

    // A name: a 16-bit count of UTF-16 units, then the units.
    bool ReadName(uint64_t at, std::string& name) const {
        // Example: a count of 3 needs 2 + 6 bytes inside the region.
        if (at > region_ || region_ - at < 2) return false;
        const uint32_t n = U16(root_ + at);
        if (region_ - at - 2 < 2ull * n) return false;
        std::u16string text(n, u'\0');
        for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char16_t>(U16(root_ + at + 2 + 2 * i));
        name = plat::encodeCodePage(text, plat::CodePage::Windows1252);
        return true;
    }

    // A reference: ParsePeLibrary passes out.image, which must outlive the reader.
    const std::vector<uint8_t>& d_;
    std::vector<Section> sections_;
    uint32_t resourceRva_ = 0, resourceSize_ = 0;
    uint64_t root_ = 0, region_ = 0;
    uint64_t sinceStopAsked_ = 0;  // entries walked since the program was last asked to go on
};

// Folds only ASCII a to z, so "Logo" matches "LOGO" and all other bytes must be equal.
bool SameNameIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// "#123" names a number, as the resource functions read it.
bool NumberName(const char* name, uint16_t& id) {
    if (name[0] != '#' || name[1] == 0) return false;
    uint32_t v = 0;
    for (const char* p = name + 1; *p; ++p) {
        // v is checked before multiplying, so it cannot overflow. "#65536" fails at the end, and
        // FindPeBitmap then looks for a named bitmap with that literal text.
        if (*p < '0' || *p > '9' || v > 0xFFFF) return false;
        v = v * 10 + static_cast<uint32_t>(*p - '0');
    }
    if (v > 0xFFFF) return false;
    id = static_cast<uint16_t>(v);
    return true;
}

// Libraries are shared so a LoadDllBitmap in progress keeps its library after ClosePeModule erases
// the entry.
struct ModuleTable {
    std::mutex lock;
    std::map<LvHandle, std::shared_ptr<const PeLibrary>> modules;
    LvHandle next = 1;
};

ModuleTable& Modules() {
    // Created once and never deleted, so it exists for the rest of the program.
    static ModuleTable* t = new ModuleTable();
    return *t;
}

}  // namespace

int32_t WinErrorFromErrno(int err) {
    switch (err) {
    case ENOENT: return kWinFileNotFound;
    case ENOTDIR: return kWinPathNotFound;
    case EACCES:
    case EISDIR:
    case EPERM: return kWinAccessDenied;
    case ENOMEM: return kWinNotEnoughMemory;
    case ECANCELED: return kWinOperationAborted;
    // Any other errno becomes 30.
    default: return kWinReadFault;
    }
}

// out is reset and takes the image before the reader refers to it. After a failure in ReadBitmaps,
// out may hold the bitmaps read so far.
int32_t ParsePeLibrary(std::vector<uint8_t> image, PeLibrary& out) {
    out = PeLibrary{};
    out.image = std::move(image);
    PeReader r(out.image);
    if (int32_t e = r.ParseHeaders(); e != 0) return e;
    return r.ReadBitmaps(out);
}

const PeBitmap* FindPeBitmap(const PeLibrary& lib, const char* name, int32_t& error) {
    // 1814 stays for a null or empty name and for no match.
    error = kWinResourceNameNotFound;
    if (!lib.hasBitmapType) {
        error = kWinResourceTypeNotFound;
        return nullptr;
    }
    if (name == nullptr || *name == 0) return nullptr;
    uint16_t id = 0;
    const bool number = NumberName(name, id);
    for (const PeBitmap& b : lib.bitmaps) {
        // A "#n" name matches only numbered entries and text only named ones; the first match in
        // directory order wins.
        if (number ? (!b.named && b.id == id) : (b.named && SameNameIgnoringCase(b.name, name))) {
            error = 0;
            return &b;
        }
    }
    return nullptr;
}

int32_t ListPeBitmapNames(const PeLibrary& lib, char* buffer, int32_t size, int32_t& written) {
    written = 0;
    if (!lib.hasBitmapType) return kWinResourceTypeNotFound;
    if (buffer == nullptr || size < 1) return kWinEnumStopped;
    size_t pos = 0;
    const size_t cap = static_cast<size_t>(size);
    int32_t result = 0;
    for (const PeBitmap& b : lib.bitmaps) {
        const std::string name = b.named ? b.name : "#" + std::to_string(b.id);
        // Each name needs its bytes, a ';' and room for the final zero. Example: size 6 takes
        // "#1;" (pos 3); "#22" needs 3 + 3 + 2 = 8 > 6, so the list stops with 15106 and written
        // 3.
        if (pos + name.size() + 2 > cap) {
            result = kWinEnumStopped;
            break;
        }
        std::memcpy(buffer + pos, name.data(), name.size());
        pos += name.size();
        buffer[pos++] = ';';
    }
    // After each copy pos is at most cap - 1, so the zero byte always fits.
    buffer[pos] = 0;
    written = static_cast<int32_t>(pos);
    return result;
}

int32_t OpenPeModule(const char* file, LvHandle* moduleOut) {
    if (moduleOut == nullptr) return kWinInvalidParameter;
    *moduleOut = 0;
    std::vector<uint8_t> image;
    if (int err = ReadWholeFile(file, image); err != 0) return WinErrorFromErrno(err);
    auto lib = std::make_shared<PeLibrary>();
    // The file is read and parsed before the lock is taken.
    if (int32_t e = ParsePeLibrary(std::move(image), *lib); e != 0) return e;
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> hold(t.lock);
    LvHandle id = t.next;
    while (id == 0 || t.modules.count(id) != 0) ++id;
    t.next = id + 1;
    t.modules.emplace(id, std::move(lib));
    *moduleOut = id;
    return 0;
}

bool ClosePeModule(LvHandle module) {
    ModuleTable& t = Modules();
    std::lock_guard<std::mutex> hold(t.lock);
    // True only when the handle was open.
    return t.modules.erase(module) != 0;
}

int32_t LoadDllBitmap(LvHandle module, const char* name) {
    std::shared_ptr<const PeLibrary> lib;
    {
        ModuleTable& t = Modules();
        std::lock_guard<std::mutex> hold(t.lock);
        auto it = t.modules.find(module);
        // The shared pointer is copied under the lock; decoding runs outside it.
        if (it != t.modules.end()) lib = it->second;
    }
    // Failures are shifted out of the DIB error range: an unknown handle gives -50006, a missing
    // name -51814, a missing type -51813, missing data -61812.
    if (!lib) return -kWinInvalidHandle - 50000;
    int32_t error = 0;
    const PeBitmap* b = FindPeBitmap(*lib, name, error);
    if (b == nullptr) return -error - 50000;
    if (!b->dataPresent) return -kWinResourceDataNotFound - 60000;
    if (b->size == 0) return kErrDllLock;
    // dataPresent proved that offset and size lie inside the image.
    return DecodeDib(lib->image.data() + b->offset, b->size);
}

}  // namespace lvk
