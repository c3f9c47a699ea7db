/*
 * Holds the registry in memory: RegValue is a type plus raw bytes, and RegKeyNode is a key whose
 * children stay sorted by folded name and whose values stay in insertion order with an index by
 * folded name. Names compare case-insensitively for ASCII letters only, through foldRegName; each
 * node stores its own folded name, so a lookup folds only the name it's looking for. splitKeyPath
 * splits and checks a path once, and find and findOrAdd then walk it part by part.
 */
#include "platform/registry_tree.h"

#include <algorithm>

namespace plat {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Only A to Z fold; bytes of UTF-8 sequences and other letters compare exactly.
unsigned char foldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

// Appends one zero so the data ends like a REG_SZ; text() strips it again.
RegValue RegValue::string(std::string_view utf8) {
    RegValue v{kRegSz, {}};
    v.data.reserve(utf8.size() + 1);
    v.data.assign(utf8.begin(), utf8.end());
    v.data.push_back(0);
    return v;
}

RegValue RegValue::dword(std::uint32_t n) {
    // Little-endian bytes, e.g. 0x2a gives 2a 00 00 00, which number() reads back.
    return RegValue{kRegDword, {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)}};
}

RegValue RegValue::binary(std::span<const std::uint8_t> bytes) {
    return RegValue{kRegBinary, {bytes.begin(), bytes.end()}};
}

std::string RegValue::text() const {
    std::size_t n = data.size();
    // Drops only one trailing zero, so data without a terminator comes back whole.
    if (n > 0 && data[n - 1] == 0) --n;
    return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
}

std::optional<std::uint32_t> RegValue::number() const {
    if (type != kRegDword || data.size() != 4) return std::nullopt;
    return std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
           std::uint32_t(data[3]) << 24;
}

std::string foldRegName(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
    return out;
}

bool regNamesEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldByte(static_cast<unsigned char>(x)) == foldByte(static_cast<unsigned char>(y));
           });
}

bool isValidKeyName(std::string_view name) {
    if (name.empty() || name.size() > kRegMaxKeyNameBytes) return false;
    // A backslash would read as a path separator, so a key name may never contain one.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\\' || isControl(static_cast<unsigned char>(c)); });
}

bool isValidValueName(std::string_view name) {
    // The empty name is valid and stands for the default value.
    if (name.size() > kRegMaxValueNameBytes) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

std::optional<std::vector<std::string_view>> splitKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('\\', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (!isValidKeyName(part) || parts.size() >= kRegMaxKeyDepth) return std::nullopt;
        parts.push_back(part);
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

RegKeyNode::RegKeyNode(std::string_view name) : name_(name), folded_(foldRegName(name)) {}

std::vector<RegKeyNode>::iterator RegKeyNode::lowerBound(const std::string& folded) {
    // Children stay sorted by folded_, which child, addChild and removeChild rely on for this
    // binary search.
    return std::lower_bound(children_.begin(), children_.end(), folded,
                            [](const RegKeyNode& n, const std::string& f) { return n.folded_ < f; });
}

RegKeyNode* RegKeyNode::child(std::string_view name) {
    std::string folded = foldRegName(name);
    auto it = lowerBound(folded);
    return (it != children_.end() && it->folded_ == folded) ? &*it : nullptr;
}

const RegKeyNode* RegKeyNode::child(std::string_view name) const { return const_cast<RegKeyNode*>(this)->child(name); }

RegKeyNode& RegKeyNode::addChild(std::string_view name) {
    std::string folded = foldRegName(name);
    auto it = lowerBound(folded);
    // An existing child with the same folded name is returned unchanged and keeps its first
    // spelling.
    if (it != children_.end() && it->folded_ == folded) return *it;
    // Inserting can move other children within the vector, so earlier pointers to siblings no
    // longer hold.
    return *children_.insert(it, RegKeyNode(name));
}

bool RegKeyNode::removeChild(std::string_view name) {
    std::string folded = foldRegName(name);
    auto it = lowerBound(folded);
    if (it == children_.end() || it->folded_ != folded) return false;
    children_.erase(it);
    return true;
}

const RegValue* RegKeyNode::value(std::string_view name) const {
    const auto it = valueIndex_.find(foldRegName(name));
    return it == valueIndex_.end() ? nullptr : &values_[it->second].value;
}

// Returns whether anything changed; an existing value keeps its position and the first spelling of
// its name, and only its data is replaced.
bool RegKeyNode::setValue(std::string_view name, const RegValue& v) {
    std::string folded = foldRegName(name);
    if (const auto it = valueIndex_.find(folded); it != valueIndex_.end()) {
        RegNamedValue& nv = values_[it->second];
        if (nv.value == v) return false;
        nv.value = v;
        return true;
    }
    values_.push_back(RegNamedValue{std::string(name), v});
    valueIndex_.emplace(std::move(folded), values_.size() - 1);
    return true;
}

bool RegKeyNode::removeValue(std::string_view name) {
    const auto it = valueIndex_.find(foldRegName(name));
    if (it == valueIndex_.end()) return false;
    const std::size_t at = it->second;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(at));
    valueIndex_.erase(it);
    // Erasing shifts the later values down by one, so every index above the removed one is
    // decreased to keep valueIndex_ in step.
    for (auto& [folded, place] : valueIndex_)
        if (place > at) --place;
    return true;
}

RegKeyNode* RegKeyNode::find(std::span<const std::string_view> path) {
    RegKeyNode* node = this;
    for (std::string_view part : path) {
        node = node->child(part);
        if (!node) return nullptr;
    }
    return node;
}

const RegKeyNode* RegKeyNode::find(std::span<const std::string_view> path) const {
    return const_cast<RegKeyNode*>(this)->find(path);
}

// Creates missing keys along the way; an empty path returns this node.
RegKeyNode& RegKeyNode::findOrAdd(std::span<const std::string_view> path) {
    RegKeyNode* node = this;
    for (std::string_view part : path) node = &node->addChild(part);
    return *node;
}

}  // namespace plat
