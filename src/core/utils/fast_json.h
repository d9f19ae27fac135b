#pragma once

// A small validating JSON reader for the decoding hot path. It keeps strings
// as spans of the source text (escapes are decoded only when a caller asks),
// so records can point into the one shared log text instead of copying it.
// Numbers keep their kind: integers (int64, or uint64 beyond) apart from reals.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utils/json_text.h"
#include "utils/text_buffer.h"

namespace pellomar::fastjson {

enum class Kind : std::uint8_t { Null, False, True, Int, UInt, Real, String, Array, Object };

struct Node {
    Kind kind;
    bool escaped;         // string: the raw span holds backslash escapes
    bool repeats;         // object: a key may occur twice (exact unless a key is escaped)
    std::uint32_t end;    // index one past this node's subtree
    std::uint32_t len;    // string: raw byte length; container: member or element count
    std::uint32_t bytes;  // container: the length of its source text (str is its start)
    union {
        const char* str;
        std::int64_t i;
        std::uint64_t u;
        double d;
    };
};

static_assert(sizeof(Node) <= 24, "a node stays three words");

class Value;

class Document {
  public:
    // Parses one JSON text; false (and `error()`) when it is not valid JSON.
    // The source must outlive the document's values.
    bool parse(std::string_view text);
    Value root() const;
    const char* error() const { return m_error; }

  private:
    friend class Parser;
    std::vector<Node> m_nodes;
    const char* m_error = "";
};

// Decodes the escapes of a raw string span into `out` (which needs raw.size()
// bytes); returns the decoded length. Lone surrogates become U+FFFD.
std::size_t unescape(std::string_view raw, char* out);
std::string unescaped(std::string_view raw, bool escaped);

class Value {
  public:
    Value() = default;
    Value(const Node* nodes, std::uint32_t index) : m_nodes(nodes), m_index(index) {}

    bool exists() const { return m_nodes != nullptr; }
    // Missing and JSON null are both "nothing" to the lenient readers.
    bool isNothing() const { return !exists() || node().kind == Kind::Null; }
    Kind kind() const { return node().kind; }
    bool isString() const { return exists() && node().kind == Kind::String; }
    bool isObject() const { return exists() && node().kind == Kind::Object; }
    bool isArray() const { return exists() && node().kind == Kind::Array; }
    bool isBool() const { return exists() && (node().kind == Kind::True || node().kind == Kind::False); }
    bool isInt() const { return exists() && node().kind == Kind::Int; }
    bool isNumber() const {
        return exists() &&
               (node().kind == Kind::Int || node().kind == Kind::UInt || node().kind == Kind::Real);
    }

    std::string_view raw() const { return {node().str, node().len}; }
    // An object's or array's own source text, brackets included; a string's
    // raw span.
    std::string_view source() const {
        const Node& n = node();
        return n.kind == Kind::Object || n.kind == Kind::Array ? std::string_view(n.str, n.bytes) : raw();
    }
    bool escaped() const { return node().escaped; }
    // The decoded text of a string value (a copy only when it has escapes).
    std::string text() const { return unescaped(raw(), escaped()); }
    bool textEquals(std::string_view s) const;
    bool boolean() const { return node().kind == Kind::True; }
    std::int64_t int64() const { return node().i; }
    std::uint64_t uint64() const { return node().u; }
    double real() const { return node().d; }
    std::uint32_t count() const { return node().len; }

    // Object member by key: the last one of that name, as JSON readers that
    // build maps do. Missing (exists() false) when absent or not an object.
    // An object whose keys all differ is searched up to the first match.
    Value find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).exists(); }

    // Members in source order; a repeated key shows once, at its first place,
    // with its last value.
    template <class F>
    void forEachMember(F&& f) const;
    template <class F>
    void forEachElement(F&& f) const;

    std::uint32_t index() const { return m_index; }

  private:
    const Node& node() const { return m_nodes[m_index]; }
    std::uint32_t next(std::uint32_t i) const { return m_nodes[i].end; }
    bool hasRepeatedKeys() const;
    const Node* m_nodes = nullptr;
    std::uint32_t m_index = 0;
};

// Text forms shared with the boost-based helpers.
void appendDisplayText(std::string& out, Value v);
// What the lenient readers make of a value: a text as it stands (decoded),
// numbers and booleans in their display text, anything else nothing.
void appendLenientText(std::string& out, Value v);
inline std::string lenientText(Value v) {
    std::string s;
    appendLenientText(s, v);
    return s;
}
json::value toBoost(Value v, json::storage_ptr sp = {});

template <class F>
void Value::forEachMember(F&& f) const {
    if (!isObject()) return;
    const bool repeated = hasRepeatedKeys();
    std::uint32_t end = node().end;
    for (std::uint32_t k = m_index + 1; k < end;) {
        std::uint32_t v = k + 1;
        Value key(m_nodes, k);
        if (!repeated) {
            f(key, Value(m_nodes, v));
        } else {
            // Skip keys seen before; show the last value of the first one.
            bool seen = false;
            for (std::uint32_t j = m_index + 1; j < k; j = m_nodes[j + 1].end) {
                Value other(m_nodes, j);
                if (other.raw() == key.raw() ||
                    (other.escaped() || key.escaped() ? other.text() == key.text() : false)) {
                    seen = true;
                    break;
                }
            }
            if (!seen) f(key, find(key.text()));
        }
        k = m_nodes[v].end;
    }
}

template <class F>
void Value::forEachElement(F&& f) const {
    if (!isArray()) return;
    std::uint32_t end = node().end;
    for (std::uint32_t k = m_index + 1; k < end; k = m_nodes[k].end) f(Value(m_nodes, k));
}

}  // namespace pellomar::fastjson
