/*
 * Parses JSON text into one flat vector of nodes in source order and reads values back from it. A
 * container's node comes before its subtree, a member is a key node followed directly by its
 * value, and each node's end is the index just past its subtree, so readers skip a value in one
 * step. Strings are not decoded while parsing: nodes point into the source text, which must
 * outlive the document, and escapes are resolved when a reader asks for the text. The functions at
 * the end turn a value into display text or a Boost.JSON tree.
 */
#include "utils/fast_json.h"

// 16 bytes at a time with SSE2 on x86-64; byte by byte elsewhere (arm64 Macs).
#if defined(__SSE2__)
#include <emmintrin.h>
#define PELLOMAR_FASTJSON_SSE2 1
#endif

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "utils/float_chars.h"

namespace pellomar::fastjson {

namespace {

// Bounds the recursion of value(), object() and array(), and so the stack. The root container has
// depth 1: 1000 nested containers pass and the next one is refused.
constexpr int kMaxDepth = 1000;

inline bool isWs(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Recursive descent over the text between m_p and m_end. Each method starts at the first byte of
// its construct and leaves m_p just past it. On failure it records a message and returns false;
// nodes already pushed stay until Document::parse clears them.
class Parser {
  public:
    Parser(Document& doc, std::string_view text)
        : m_doc(doc), m_nodes(doc.m_nodes), m_p(text.data()), m_end(text.data() + text.size()) {}

    bool run() {
        m_nodes.clear();
        skipWs();
        if (!value(0)) return false;
        skipWs();
        if (m_p != m_end) return fail("unexpected text after the JSON value");
        return true;
    }

  private:
    bool fail(const char* message) {
        m_doc.m_error = message;
        return false;
    }

    void skipWs() {
        while (m_p < m_end && isWs(*m_p)) ++m_p;
    }

    // Sets end to the next index, which is right for a leaf; closeContainer() moves it for
    // containers. push_back may move the vector, so callers keep the returned index across further
    // pushes, not a reference.
    std::uint32_t push(Kind kind) {
        if (m_nodes.size() >= std::numeric_limits<std::uint32_t>::max() - 1) return UINT32_MAX;
        Node n;
        n.kind = kind;
        n.escaped = false;
        n.end = static_cast<std::uint32_t>(m_nodes.size() + 1);
        n.len = 0;
        n.bytes = 0;
        n.u = 0;
        m_nodes.push_back(n);
        return static_cast<std::uint32_t>(m_nodes.size() - 1);
    }

    bool value(int depth) {
        if (m_p >= m_end) return fail("unexpected end of text");
        switch (*m_p) {
            case '{':
                return object(depth + 1);
            case '[':
                return array(depth + 1);
            case '"':
                return string();
            case 't':
                return literal("true", Kind::True);
            case 'f':
                return literal("false", Kind::False);
            case 'n':
                return literal("null", Kind::Null);
            default:
                if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) return number();
                return fail("unexpected character");
        }
    }

    // Looks at the word alone: for nullx it adds a Null node and stops at the x, which the caller
    // then refuses.
    bool literal(const char* word, Kind kind) {
        std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return fail("invalid literal");
        m_p += n;
        push(kind);
        return true;
    }

    bool object(int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        // Pushed before its members so that the parent precedes its subtree; the count and end are
        // filled in once the closing brace is found.
        std::uint32_t idx = push(Kind::Object);
        const char* start = m_p;
        ++m_p;
        skipWs();
        std::uint32_t count = 0;
        // One bit per (length, first byte, last byte) of the keys seen so far:
        // a key whose bit is already set is compared with the earlier keys.
        std::uint64_t seenKeys = 0;
        bool repeats = false;
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
        } else {
            while (true) {
                // Also refuses a trailing comma: after one, a closing brace is not a key.
                if (m_p >= m_end || *m_p != '"') return fail("expected a key");
                if (!string()) return false;
                // One possible repeat settles the flag for the whole object, so later keys skip
                // the check. find() and hasRepeatedKeys() read the flag to avoid needless work.
                if (!repeats) repeats = keyRepeats(idx, seenKeys);
                skipWs();
                if (m_p >= m_end || *m_p != ':') return fail("expected ':'");
                ++m_p;
                skipWs();
                if (!value(depth)) return false;
                ++count;
                skipWs();
                if (m_p >= m_end) return fail("unexpected end of text");
                if (*m_p == ',') {
                    ++m_p;
                    skipWs();
                    continue;
                }
                if (*m_p == '}') {
                    ++m_p;
                    break;
                }
                return fail("expected ',' or '}'");
            }
        }
        m_nodes[idx].repeats = repeats;
        closeContainer(idx, start, count);
        return true;
    }

    // Completes the container at `idx`, which began at `start` and ends
    // before m_p: its member or element count, subtree end and source span.
    void closeContainer(std::uint32_t idx, const char* start, std::uint32_t count) {
        // For {"a":[1,2],"b":3} the nodes are 0 object, 1 key a, 2 array, 3 and 4 its numbers, 5
        // key b, 6 its number. The array closes with count 2 and end 5, which is the index of the
        // next key; the object closes with count 2 and end 7.
        Node& n = m_nodes[idx];
        n.len = count;
        n.end = static_cast<std::uint32_t>(m_nodes.size());
        // A container beyond 4 GiB keeps no source span (source() is empty).
        if (static_cast<std::uint64_t>(m_p - start) <= std::numeric_limits<std::uint32_t>::max()) {
            n.str = start;
            n.bytes = static_cast<std::uint32_t>(m_p - start);
        }
    }

    // Whether the key just read (the last node) may equal an earlier key of
    // the object at `object`. An escaped key counts as a possible repeat: the
    // readers then compare decoded texts.
    bool keyRepeats(std::uint32_t object, std::uint64_t& seenKeys) const {
        const std::uint32_t key = static_cast<std::uint32_t>(m_nodes.size() - 1);
        const Node& k = m_nodes[key];
        // Returning before the bit is set loses nothing, since the caller asks no more about this
        // object. It also means that the keys compared below are all free of escapes, so their raw
        // bytes can be compared.
        if (k.escaped) return true;
        unsigned mix = k.len;
        if (k.len > 0)
            mix = mix * 31u + static_cast<unsigned char>(k.str[0]) * 7u +
                  static_cast<unsigned char>(k.str[k.len - 1]);
        // The low six bits of mix pick one of 64 bits. The key id gives 2 * 31 + 105 * 7 + 100 =
        // 897, and 897 & 63 = 1. Different keys may share a bit; that costs a comparison but is
        // not reported as a repeat.
        const std::uint64_t bit = std::uint64_t{1} << (mix & 63u);
        if ((seenKeys & bit) == 0) {
            seenKeys |= bit;
            return false;
        }
        // Steps from key to key: j + 1 is the value of key j, and the end of that value is the
        // next key. The walk stops at the new key, whose value has not been parsed yet.
        for (std::uint32_t j = object + 1; j < key; j = m_nodes[j + 1].end) {
            const Node& other = m_nodes[j];
            if (other.len == k.len && std::memcmp(other.str, k.str, k.len) == 0) return true;
        }
        return false;
    }

    bool array(int depth) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        std::uint32_t idx = push(Kind::Array);
        const char* start = m_p;
        ++m_p;
        skipWs();
        std::uint32_t count = 0;
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
        } else {
            while (true) {
                // A closing bracket after a comma fails here, as no value starts with it.
                if (!value(depth)) return false;
                ++count;
                skipWs();
                if (m_p >= m_end) return fail("unexpected end of text");
                if (*m_p == ',') {
                    ++m_p;
                    skipWs();
                    continue;
                }
                if (*m_p == ']') {
                    ++m_p;
                    break;
                }
                return fail("expected ',' or ']'");
            }
        }
        closeContainer(idx, start, count);
        return true;
    }

    // Finds the closing quote and checks the escapes without decoding them. The node keeps the
    // span between the quotes, so its len counts source bytes: a\nb written with an escape has len
    // 4, though its text has 3 characters. Bytes from 0x80 up pass as they are.
    bool string() {
        const char* start = ++m_p;  // after the opening quote
        bool escaped = false;
#ifdef PELLOMAR_FASTJSON_SSE2
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i ctrlMax = _mm_set1_epi8(0x1F);
#endif
        while (true) {
#ifdef PELLOMAR_FASTJSON_SSE2
            // 16 bytes at a time while they are there.
            while (m_end - m_p >= 16) {
                __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
                // Marks quotes, backslashes and control bytes. The unsigned maximum of a byte and
                // 0x1F equals 0x1F just when the byte is at most 0x1F, so bytes from 0x80 up are
                // not taken for control bytes as a signed comparison would do.
                __m128i special =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                                 _mm_cmpeq_epi8(_mm_max_epu8(chunk, ctrlMax), ctrlMax));
                int mask = _mm_movemask_epi8(special);
                if (mask != 0) {
                    // The lowest set bit is the first special byte of the chunk: a mask of 0x28
                    // moves m_p on by 3.
                    m_p += __builtin_ctz(static_cast<unsigned>(mask));
                    break;
                }
                m_p += 16;
            }
#endif
            // Handles the last bytes, fewer than 16, and the whole string without SSE2. After a
            // hit in the block loop it stops at once.
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            if (m_p >= m_end) return fail("unterminated string");
            char c = *m_p;
            if (c == '"') break;
            if (c != '\\') return fail("control character in string");
            escaped = true;
            if (m_end - m_p < 2) return fail("unterminated string");
            char e = m_p[1];
            if (e == 'u') {
                if (m_end - m_p < 6) return fail("invalid \\u escape");
                for (int k = 2; k < 6; ++k)
                    if (hexValue(m_p[k]) < 0) return fail("invalid \\u escape");
                m_p += 6;
            } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                       e == 't') {
                m_p += 2;
            } else {
                return fail("invalid escape");
            }
        }
        std::size_t len = static_cast<std::size_t>(m_p - start);
        if (len > std::numeric_limits<std::uint32_t>::max()) return fail("string too long");
        std::uint32_t idx = push(Kind::String);
        Node& n = m_nodes[idx];
        n.escaped = escaped;
        n.len = static_cast<std::uint32_t>(len);
        n.str = start;
        ++m_p;  // closing quote
        return true;
    }

    bool number() {
        const char* start = m_p;
        bool negative = false;
        if (*m_p == '-') {
            negative = true;
            ++m_p;
        }
        if (m_p >= m_end) return fail("invalid number");
        const char* digits = m_p;
        // A leading zero stands alone: for 01 the number ends after the 0 and the caller refuses
        // the 1.
        if (*m_p == '0') {
            ++m_p;
        } else if (*m_p >= '1' && *m_p <= '9') {
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
        } else {
            return fail("invalid number");
        }
        const char* digitsEnd = m_p;
        bool integer = true;
        if (m_p < m_end && *m_p == '.') {
            integer = false;
            ++m_p;
            const char* f = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
            if (m_p == f) return fail("invalid number");
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            integer = false;
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            const char* e = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
            if (m_p == e) return fail("invalid number");
        }
        // Nineteen digits cannot overflow the sum, as 9999999999999999999 is below 2^64. Int is
        // preferred, UInt takes positive values above the int64 range, and a negative value below
        // that range falls through to Real.
        if (integer && digitsEnd - digits <= 19) {
            std::uint64_t mag = 0;
            for (const char* q = digits; q < digitsEnd; ++q)
                mag = mag * 10 + static_cast<std::uint64_t>(*q - '0');
            constexpr std::uint64_t maxPos =
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            if (!negative && mag <= maxPos) {
                m_nodes[push(Kind::Int)].i = static_cast<std::int64_t>(mag);
                return true;
            }
            // The negative range reaches one further: for -9223372036854775808 mag is 2^63, and
            // the unsigned 0 - mag wraps to the bit pattern of the smallest int64.
            if (negative && mag <= maxPos + 1) {
                m_nodes[push(Kind::Int)].i = static_cast<std::int64_t>(0 - mag);
                return true;
            }
            if (!negative) {
                m_nodes[push(Kind::UInt)].u = mag;
                return true;
            }
        } else if (integer && !negative && digitsEnd - digits == 20) {
            // Some 20-digit values still fit: 18446744073709551615 becomes UInt, while
            // 18446744073709551616 is reported as overflow and goes on as a Real. Longer integers
            // go straight to Real.
            std::uint64_t mag = 0;
            auto res = std::from_chars(digits, digitsEnd, mag);
            if (res.ec == std::errc() && res.ptr == digitsEnd) {
                m_nodes[push(Kind::UInt)].u = mag;
                return true;
            }
        }
        double d = 0;
        auto res = doubleFromChars(start, m_p, d);
        if (res.ec == std::errc::result_out_of_range) {
            // A number beyond the range of double is not an error: strtod gives infinity for 1e400
            // and zero or a tiny value for an underflow. It needs a terminated string, hence the
            // copy.
            d = std::strtod(std::string(start, m_p).c_str(), nullptr);
        } else if (res.ec != std::errc() || res.ptr != m_p) {
            return fail("invalid number");
        }
        m_nodes[push(Kind::Real)].d = d;
        return true;
    }

    Document& m_doc;
    std::vector<Node>& m_nodes;
    const char* m_p;
    const char* m_end;
};

bool Document::parse(std::string_view text) {
    m_error = "";
    Parser parser(*this, text);
    if (!parser.run()) {
        // Drops the partial tree, so root() gives an empty Value after a failed parse.
        m_nodes.clear();
        return false;
    }
    return true;
}

Value Document::root() const {
    if (m_nodes.empty()) return {};
    return Value(m_nodes.data(), 0);
}

namespace {

// Writes one to four bytes and moves out past them. U+20AC takes the third branch and becomes E2
// 82 AC.
void appendUtf8(char*& out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::uint32_t hex4(const char* p) {
    return static_cast<std::uint32_t>((hexValue(p[0]) << 12) | (hexValue(p[1]) << 8) | (hexValue(p[2]) << 4) |
                                      hexValue(p[3]));
}

}  // namespace

std::size_t unescape(std::string_view raw, char* out) {
    char* o = out;
    const char* p = raw.data();
    const char* end = p + raw.size();
    while (p < end) {
        const char* bs = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
        if (bs == nullptr) bs = end;
        std::memcpy(o, p, static_cast<std::size_t>(bs - p));
        o += bs - p;
        p = bs;
        if (p >= end) break;
        char e = p[1];
        switch (e) {
            case 'b':
                *o++ = '\b';
                p += 2;
                break;
            case 'f':
                *o++ = '\f';
                p += 2;
                break;
            case 'n':
                *o++ = '\n';
                p += 2;
                break;
            case 'r':
                *o++ = '\r';
                p += 2;
                break;
            case 't':
                *o++ = '\t';
                p += 2;
                break;
            case 'u': {
                std::uint32_t cp = hex4(p + 2);
                p += 6;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                        std::uint32_t low = hex4(p + 2);
                        if (low >= 0xDC00 && low <= 0xDFFF) {
                            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D <<
                            // 10) + 0x200 = 0x1F600.
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                            p += 6;
                        } else {
                            // A high surrogate without its partner becomes the replacement
                            // character. Just the first escape has been consumed, so the second is
                            // decoded on its own in the next round.
                            cp = 0xFFFD;
                        }
                    } else {
                        cp = 0xFFFD;
                    }
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    cp = 0xFFFD;
                }
                appendUtf8(o, cp);
                break;
            }
            default:
                *o++ = e;
                p += 2;
                break;  // \" \\ \/
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::string unescaped(std::string_view raw, bool escaped) {
    if (!escaped) return std::string(raw);
    std::string s(raw.size(), '\0');
    // The buffer starts at the raw size, the upper bound, and is cut to what was written.
    s.resize(unescape(raw, s.data()));
    return s;
}

bool Value::textEquals(std::string_view s) const {
    if (!isString()) return false;
    if (!escaped()) return raw() == s;
    return text() == s;
}

// Walks the members in source order, jumping over each value by its end. Gives an empty Value for
// a missing key or when this is not an object. With repeated keys the last one wins.
Value Value::find(std::string_view key) const {
    if (!isObject()) return {};
    Value found;
    std::uint32_t end = node().end;
    for (std::uint32_t k = m_index + 1; k < end;) {
        const Node& kn = m_nodes[k];
        // Decodes a key just when it has escapes; otherwise length and first byte rule out most
        // keys before memcmp.
        bool match = kn.escaped ? Value(m_nodes, k).text() == key
                                : (kn.len == key.size() &&
                                   (key.empty() || (kn.str[0] == key[0] &&
                                                    std::memcmp(kn.str, key.data(), key.size()) == 0)));
        if (match) {
            found = Value(m_nodes, k + 1);
            // Without possible repeats the first match is the answer; with them the walk must go
            // on to the last.
            if (!node().repeats) break;
        }
        k = m_nodes[k + 1].end;
    }
    return found;
}

bool Value::hasRepeatedKeys() const {
    std::uint32_t n = node().len;
    // The flag may be set by an escaped key alone, so it means that the decoded keys still have to
    // be compared.
    if (n < 2 || !node().repeats) return false;
    std::uint32_t end = node().end;
    // Up to 16 keys are compared in pairs, at most 120 comparisons, without building a set.
    if (n <= 16) {
        for (std::uint32_t a = m_index + 1; a < end; a = m_nodes[a + 1].end)
            for (std::uint32_t b = m_nodes[a + 1].end; b < end; b = m_nodes[b + 1].end)
                if (Value(m_nodes, a).text() == Value(m_nodes, b).text()) return true;
        return false;
    }
    std::unordered_set<std::string> seen;
    for (std::uint32_t a = m_index + 1; a < end; a = m_nodes[a + 1].end)
        if (!seen.insert(Value(m_nodes, a).text()).second) return true;
    return false;
}

// Strings are written decoded and without quotes at every depth, so the result is for reading and
// not JSON: {"a":[1,"x"]} becomes {a: [1, x]}.
void appendDisplayText(std::string& out, Value v) {
    switch (v.kind()) {
        case Kind::Null:
            out += "null";
            break;
        case Kind::True:
            out += "true";
            break;
        case Kind::False:
            out += "false";
            break;
        case Kind::Int:
            out += std::to_string(v.int64());
            break;
        case Kind::UInt:
            out += std::to_string(v.uint64());
            break;
        case Kind::Real:
            appendReal(out, v.real());
            break;
        case Kind::String:
            if (v.escaped()) {
                out += v.text();
            } else {
                out += v.raw();
            }
            break;
        case Kind::Array: {
            out += '[';
            bool first = true;
            v.forEachElement([&](Value e) {
                if (!first) out += ", ";
                first = false;
                appendDisplayText(out, e);
            });
            out += ']';
            break;
        }
        case Kind::Object: {
            out += '{';
            bool first = true;
            v.forEachMember([&](Value key, Value val) {
                if (!first) out += ", ";
                first = false;
                appendDisplayText(out, key);
                out += ": ";
                appendDisplayText(out, val);
            });
            out += '}';
            break;
        }
    }
}

// Null, arrays and objects add nothing to out.
void appendLenientText(std::string& out, Value v) {
    if (v.isNothing()) return;
    if (v.isString()) {
        if (v.escaped()) {
            out += v.text();
        } else {
            out += v.raw();
        }
    } else if (v.isNumber() || v.isBool()) {
        appendDisplayText(out, v);
    }
}

// Passes sp down the recursion, so the whole tree shares one memory resource; moving a finished
// array or object into a value keeps its storage. Strings are copied, so the result does not
// depend on the source text.
json::value toBoost(Value v, json::storage_ptr sp) {
    switch (v.kind()) {
        case Kind::Null:
            return json::value(nullptr, sp);
        case Kind::True:
            return json::value(true, sp);
        case Kind::False:
            return json::value(false, sp);
        case Kind::Int:
            return json::value(v.int64(), sp);
        case Kind::UInt:
            return json::value(v.uint64(), sp);
        case Kind::Real:
            return json::value(v.real(), sp);
        case Kind::String: {
            if (!v.escaped()) return json::value(json::string_view(v.raw().data(), v.raw().size()), sp);
            std::string t = v.text();
            return json::value(json::string_view(t.data(), t.size()), sp);
        }
        case Kind::Array: {
            json::array arr(sp);
            arr.reserve(v.count());
            v.forEachElement([&](Value e) { arr.push_back(toBoost(e, sp)); });
            return json::value(std::move(arr));
        }
        case Kind::Object: {
            json::object obj(sp);
            obj.reserve(v.count());
            v.forEachMember([&](Value key, Value val) {
                std::string k = key.text();
                obj.emplace(json::string_view(k.data(), k.size()), toBoost(val, sp));
            });
            return json::value(std::move(obj));
        }
    }
    return json::value(nullptr, sp);
}

}  // namespace pellomar::fastjson
