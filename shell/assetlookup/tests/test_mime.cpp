// MIME types from content signatures and extensions.
#include <gtest/gtest.h>

#include "talvora/assets/lookup.hpp"

namespace talvora::assets {
namespace {

using namespace std::string_view_literals;

// The sv suffix takes the length from the literal, so the embedded NULs stay in and the view holds
// 16 bytes. Built from a plain const char*, the view would stop at the first NUL and keep just the
// 8 bytes before it.
constexpr std::string_view kPngBytes = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv;

// One row of the tables below. The views point into string literals, which live for the whole run,
// so rows can be copied freely without owning anything.
struct Typed {
    // Becomes the last part of the test's name, so it must be non-empty, limited to letters and
    // digits, and unique within its suite. GoogleTest rejects rows that break this.
    const char* name;
    std::string_view path;
    // Rows whose content holds a NUL need a sv literal. The Ico row starts with a zero byte: with
    // sv it passes 4 bytes, without it the content would be empty and the case would test
    // something else.
    std::string_view bytes;
    std::string_view mime;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failing row. Without
// it the report would show a raw byte dump of the struct.
std::ostream& operator<<(std::ostream& os, const Typed& t) { return os << t.path; }

// One fixture serves all three suites below, so a row's suite changes the name it is reported
// under but not the checks it gets. A row shows up as, for example, Sniffed/MimeType.Is/Png.
class MimeType : public ::testing::TestWithParam<Typed> {};

// Runs once per row and holds both lookup functions to the same expected type, so the two cannot
// drift apart unnoticed. EXPECT rather than ASSERT lets the second comparison run even when the
// first fails, which shows whether one function is wrong or both.
TEST_P(MimeType, Is) {
    const Typed& c = GetParam();
    EXPECT_EQ(mime_type(c.path, c.bytes), c.mime);
    EXPECT_EQ(mime_type_view(c.path, c.bytes), c.mime);
}

// Passed as the last argument of each suite so that tests carry the row's name instead of its
// index. The result must be a std::string, hence the explicit conversion from const char*.
auto name_of = [](const auto& param_info) { return std::string(param_info.param.name); };

// What the content says wins over the extension, except for SVG.
INSTANTIATE_TEST_SUITE_P(Sniffed, MimeType, ::testing::Values(
    Typed{"Doctype", "/a.txt", "<!DOCTYPE html><html></html>", "text/html"},
    Typed{"DoctypeAnyCase", "/a", "<!doctype HTML>", "text/html"},
    Typed{"LeadingWhitespace", "/a.txt", " \t\r\n\f<html lang=\"en\">", "text/html"},
    Typed{"Head", "/a.txt", "<HEAD>", "text/html"},
    Typed{"Script", "/a.txt", "<script>alert(1)</script>", "text/html"},
    Typed{"Body", "/a.txt", "<body>", "text/html"},
    Typed{"Paragraph", "/a.txt", "<p>hello", "text/html"},
    Typed{"Comment", "/a.txt", "<!-- page -->", "text/html"},
    Typed{"HtmlOverExtension", "/data.json", "<html>", "text/html"},
    Typed{"Png", "/logo.png", kPngBytes, "image/png"},
    Typed{"PngWithoutExtension", "/logo", kPngBytes, "image/png"},
    Typed{"PngNamedIco", "/favicon.ico", kPngBytes, "image/png"},
    Typed{"Xml", "/feed", "<?xml version=\"1.0\"?><feed/>", "text/xml"},
    Typed{"XmlAfterWhitespace", "/sitemap.xml", "\n  <?xml version=\"1.0\"?>", "text/xml"},
    Typed{"SvgIsNotSniffed", "/icon.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
    Typed{"SvgUpperCaseIsNotSniffed", "/ICON.SVG", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
    Typed{"SvgHoldingHtml", "/icon.svg", "<html>", "image/svg+xml"}),
    name_of);

// Content that looks a little like markup but is not: the extension decides.
INSTANTIATE_TEST_SUITE_P(NotSniffed, MimeType, ::testing::Values(
    Typed{"ScriptMentioningHtml", "/assets/app.js", "const t = \"<html><body>\";", "text/javascript"},
    Typed{"ScriptWithJsx", "/assets/app.mjs", "import a from \"./a.js\";\n<div>", "text/javascript"},
    Typed{"StyleSheetWithComment", "/assets/index.css", "/* <html> */ body{margin:0}", "text/css"},
    Typed{"StyleSheetSelector", "/assets/index.css", "a{color:red}", "text/css"},
    Typed{"TagPrefixOnly", "/a.txt", "<bold>", "text/plain"},
    Typed{"SelfClosingBreak", "/a.txt", "<br/>", "text/plain"},
    Typed{"TagAtEndOfData", "/a.txt", "<html", "text/plain"},
    Typed{"UnknownTag", "/a.txt", "<custom-element>", "text/plain"},
    Typed{"TagNotAtStart", "/a.txt", "x <html>", "text/plain"},
    Typed{"XmlNotAtStart", "/a.txt", "x<?xml", "text/plain"},
    Typed{"PngSignatureNotAtStart", "/a.bin", " \x89PNG\r\n\x1a\n", "application/octet-stream"},
    Typed{"JsonArray", "/data.json", "[1,2]", "application/json"},
    Typed{"Empty", "/empty.css", "", "text/css"}),
    name_of);

// By extension, for content that gives no type.
INSTANTIATE_TEST_SUITE_P(ByExtension, MimeType, ::testing::Values(
    Typed{"Css", "/a.css", "x", "text/css"},
    Typed{"Less", "/a.less", "x", "text/css"},
    Typed{"Sass", "/a.sass", "x", "text/css"},
    Typed{"Styl", "/a.styl", "x", "text/css"},
    Typed{"Csv", "/a.csv", "x", "text/csv"},
    Typed{"Html", "/a.html", "x", "text/html"},
    Typed{"Ico", "/a.ico", "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Typed{"Js", "/a.js", "x", "text/javascript"},
    Typed{"Mjs", "/a.mjs", "x", "text/javascript"},
    Typed{"Json", "/a.json", "x", "application/json"},
    Typed{"JsonLd", "/a.jsonld", "x", "application/ld+json"},
    Typed{"Mp4", "/a.mp4", "x", "video/mp4"},
    Typed{"Rtf", "/a.rtf", "x", "application/rtf"},
    Typed{"Svg", "/a.svg", "x", "image/svg+xml"},
    Typed{"Txt", "/a.txt", "x", "text/plain"},
    Typed{"Bin", "/a.bin", "x", "application/octet-stream"},
    Typed{"UpperCase", "/A.CSS", "x", "text/css"},
    Typed{"LastExtensionCounts", "/a.css.map", "x", "text/html"},
    Typed{"OtherExtension", "/font.woff2", "x", "text/html"},
    Typed{"NoExtension", "/LICENSE", "x", "text/html"},
    Typed{"DotInFolderOnly", "/v1.2/readme", "x", "text/html"},
    Typed{"TrailingDot", "/a.", "x", "text/html"}),
    name_of);

}  // namespace
}  // namespace talvora::assets
