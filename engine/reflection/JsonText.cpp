#include "engine/reflection/JsonText.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace Kesto {

namespace {

// Hands every event of the parser to the document, counting the arrays and objects open; one too
// many stops the parser.
class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(rapidjson::Document& document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_document.Key(text, length, copy); }
    bool StartObject() { return open() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType count) {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return open() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --m_depth;
        return m_document.EndArray(count);
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    bool open() {
        if (m_depth == kJsonMaxDepth) {
            m_tooDeep = true;
            return false;
        }
        ++m_depth;
        return true;
    }

    rapidjson::Document& m_document;
    uint32_t m_depth = 0;
    bool m_tooDeep = false;
};

// Runs the parser over the stream into the document (the document's Populate calls it).
struct Parse {
    rapidjson::MemoryStream& stream;
    rapidjson::Reader& reader;
    bool tooDeep = false;

    bool operator()(rapidjson::Document& document) {
        DepthLimitedHandler handler(document);
        // Stop after the value so that what follows it can be checked here: the library's own
        // end-of-text test would stop at a zero byte.
        const bool parsed =
            !reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(stream, handler).IsError();
        tooDeep = handler.tooDeep();
        return parsed;
    }
};

bool refuse(rapidjson::Document& document, JsonTextError* error, const char* reason, size_t offset) {
    document.SetNull();
    if (error) *error = {reason, offset};
    return false;
}

} // namespace

bool parseJsonText(rapidjson::Document& document, const char* text, size_t length, JsonTextError* error) {
    if (error) *error = {};
    if (!text) length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t start = 0;
    if (length > 0 && bytes[0] == 0xEF) {
        // The library's own mark skipping would take any part of a mark.
        if (length < 3 || bytes[1] != 0xBB || bytes[2] != 0xBF) return refuse(document, error, "incomplete byte-order mark", 0);
        start = 3;
    }
    rapidjson::MemoryStream stream(length > 0 ? text + start : "", length - start);
    rapidjson::Reader reader;
    Parse parse{stream, reader};
    document.Populate(parse);
    if (reader.HasParseError()) {
        static_assert(kJsonMaxDepth == 128, "the reason below names the limit");
        const char* reason = parse.tooDeep ? "arrays and objects nested more than 128 deep"
                                           : rapidjson::GetParseError_En(reader.GetParseErrorCode());
        return refuse(document, error, reason, start + reader.GetErrorOffset());
    }
    size_t end = start + stream.Tell();
    while (end < length && (text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r')) ++end;
    if (end < length) return refuse(document, error, "bytes after the value", end);
    return true;
}

} // namespace Kesto
