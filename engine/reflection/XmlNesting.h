#pragma once
// How deep TinyXML would nest elements while parsing a text, found without building anything and
// without recursion. TinyXML parses a child element inside its parent's parse, so every level of
// nesting costs the parsing thread a few hundred bytes of stack: a damaged or hostile document of
// a few hundred kilobytes holding tens of thousands of unclosed elements would exhaust it. The XML
// reader measures the text first and refuses a document nested deeper than its limit.
//
// The walk follows the parser's own reading of the text step by step (the same text, byte for
// byte, up to the point where the parser would stop): comments, CDATA sections, declarations and
// other "<!...>" or "<?...>" nodes, quoted attribute values, entities and, once a byte-order mark
// or a declaration asks for UTF-8, the parser's stepping over whole UTF-8 sequences. A '<' that
// the parser reads as part of one of those is not an element.

#include <cstddef>
#include <cstdint>

namespace Kesto::XmlNesting {

// The deepest element level (the root element is level 1) that parsing text reaches before the
// parser stops, at the end of the document or at its first error; 0 when no element is reached.
// The walk ends early once a level passes limit, answering limit + 1. text holds size bytes; the
// parser sees it as ending at its first zero byte, but may step over a zero byte in the places it
// does so, and so does the walk; bytes beyond size read as zeros.
int32_t deepestLevel(const char* text, size_t size, int32_t limit);

} // namespace Kesto::XmlNesting
