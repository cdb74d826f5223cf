// Request paths resolved against the fixture table: normalisation, the
// fallbacks to the start page, decoding, and the failures a table can give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "table_builder.hpp"
#include "talvora/assets/lookup.hpp"

namespace talvora::assets {
namespace {

// Checks lookup() by comparing its answers with the fixture files on disk, so embedded_table() and
// TALVORA_FIXTURE_DIR must hold the same set of files. The parameterised cases share one test body
// that checks key, type and bytes. Cases the embedded table cannot show copy its entries into a
// TableBuilder, with some left out, added or altered. A key loses its leading "/" before it is
// joined to the fixture directory, because joining an absolute path would discard that directory.
std::string fixture_file(std::string_view key) {
    std::ifstream in(std::filesystem::path(TALVORA_FIXTURE_DIR) / std::filesystem::path(key.substr(1)),
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Matches the exact key with find(), without the fallbacks of lookup(), so a renamed fixture file
// stops the test with its key instead of a null dereference. The reference is to the table's own
// entry; tests copy it before altering fields.
const AssetEntry& fixture_entry(std::string_view key) {
    const AssetEntry* e = embedded_table().find(key);
    if (e == nullptr) throw std::logic_error("fixture has no " + std::string(key));
    return *e;
}

struct Resolution {
    const char* name;
    std::string_view request;
    std::string_view key;
    std::string_view mime;
};

// GoogleTest prints parameters through this operator, found because it shares the namespace of
// Resolution.
std::ostream& operator<<(std::ostream& os, const Resolution& r) { return os << "\"" << r.request << "\""; }

class Resolves : public ::testing::TestWithParam<Resolution> {};

// GoogleTest requires these names to be unique within one instantiation and free of spaces and
// punctuation such as "-" or "/".
auto name_of = [](const auto& param_info) { return std::string(param_info.param.name); };

TEST_P(Resolves, ToKeyAndTypeWithFileBytes) {
    const Resolution& c = GetParam();
    // For "/about//" one slash is stripped, then "/about/", "/about/.html" and
    // "/about//index.html" all miss, which leaves the start page.
    const Asset asset = lookup(embedded_table(), c.request);
    EXPECT_EQ(asset.key, c.key);
    EXPECT_EQ(asset.mime, c.mime);
    // Reads the file of the expected key, not of asset.key, so a wrong resolution cannot vouch for
    // its own bytes.
    EXPECT_EQ(asset.bytes, fixture_file(c.key));
}

// Start page, routes and fallbacks.
INSTANTIATE_TEST_SUITE_P(Lookup, Resolves, ::testing::Values(
    Resolution{"Root", "/", "/index.html", "text/html"},
    Resolution{"BareOrigin", "", "/index.html", "text/html"},
    Resolution{"StartPageByName", "/index.html", "/index.html", "text/html"},
    Resolution{"Route", "/admin/settings", "/index.html", "text/html"},
    Resolution{"RouteWithTrailingSlash", "/admin/settings/", "/index.html", "text/html"},
    Resolution{"MissingFile", "/assets/gone-000.js", "/index.html", "text/html"},
    Resolution{"FolderWithoutIndex", "/assets/", "/index.html", "text/html"},
    Resolution{"PageWithoutSuffix", "/about", "/about.html", "text/html"},
    Resolution{"PageWithTrailingSlash", "/about/", "/about.html", "text/html"},
    Resolution{"PageByName", "/about.html", "/about.html", "text/html"},
    Resolution{"FolderIndex", "/dir", "/dir/index.html", "text/html"},
    Resolution{"FolderIndexWithSlash", "/dir/", "/dir/index.html", "text/html"},
    Resolution{"OnlyOneTrailingSlashRemoved", "/about//", "/index.html", "text/html"},
    Resolution{"NoLeadingSlash", "about", "/about.html", "text/html"}),
    name_of);

// Types of the fixture's files.
INSTANTIATE_TEST_SUITE_P(Types, Resolves, ::testing::Values(
    Resolution{"StyleSheet", "/assets/index-def.css", "/assets/index-def.css", "text/css"},
    Resolution{"Script", "/assets/app-abc123.js", "/assets/app-abc123.js", "text/javascript"},
    Resolution{"Png", "/newlogo.png", "/newlogo.png", "image/png"},
    Resolution{"SvgWithXmlDeclaration", "/icon.svg", "/icon.svg", "image/svg+xml"},
    Resolution{"XmlBySignature", "/sitemap.xml", "/sitemap.xml", "text/xml"},
    Resolution{"Text", "/robots.txt", "/robots.txt", "text/plain"},
    Resolution{"NoExtension", "/VERSION", "/VERSION", "text/html"},
    Resolution{"HtmlAfterWhitespace", "/dir/index.html", "/dir/index.html", "text/html"}),
    name_of);

// Percent-encoded spellings, including ones that are not UTF-8.
INSTANTIATE_TEST_SUITE_P(Encoded, Resolves, ::testing::Values(
    Resolution{"EncodedDash", "/assets/app%2Dabc123.js", "/assets/app-abc123.js", "text/javascript"},
    Resolution{"EncodedLetters", "/%61%73sets/index-def.c%73%73", "/assets/index-def.css", "text/css"},
    Resolution{"LowerCaseHex", "/newlogo%2epng", "/newlogo.png", "image/png"},
    Resolution{"EncodedLeadingSlash", "%2Fabout", "/about.html", "text/html"},
    Resolution{"EncodedInnerSlash", "/dir%2Findex.html", "/dir/index.html", "text/html"},
    Resolution{"InvalidBytes", "/%FF%FE", "/index.html", "text/html"},
    Resolution{"OverlongSlashIsNotASlash", "/dir%C0%AFindex.html", "/index.html", "text/html"},
    Resolution{"TruncatedSequence", "/about%E2%82", "/index.html", "text/html"},
    Resolution{"LonePercent", "/about%", "/index.html", "text/html"},
    Resolution{"PercentWithoutHex", "/%zzabout", "/index.html", "text/html"},
    Resolution{"EncodedNul", "/about%00", "/index.html", "text/html"}),
    name_of);

// Keys outside ASCII, in a table built for them.
TEST(Lookup, DecodesUtf8AndReplacesInvalidSequences) {
    const AssetEntry& text = fixture_entry("/robots.txt");
    testing::TableBuilder builder;
    builder.add_all(embedded_table());
    // The keys with one, two and three U+FFFD make the number of replacements visible: a wrong
    // count resolves to another key or to the start page.
    builder.add("/caf\xC3\xA9.txt", text)
        .add("/\xEF\xBF\xBD.txt", text)
        .add("/\xEF\xBF\xBD\xEF\xBF\xBD.txt", text)
        .add("/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt", text)
        .add("/\xF0\x9F\x8D\x95.txt", text);
    const AssetTable& table = builder.build();

    // In "%ED%A0%80" the lead byte ED allows at most 9F next, so A0 ends the sequence after one
    // byte; A0 and 80 cannot start one either, giving three replacements. In "%E2%82.txt" the 82
    // is accepted and "." is not, so the two bytes become one replacement and the "." survives.
    const struct {
        std::string_view request, key;
    } cases[] = {
        {"/caf%C3%A9.txt", "/caf\xC3\xA9.txt"},
        {"/caf\xC3\xA9.txt", "/caf\xC3\xA9.txt"},
        {"/%F0%9F%8D%95.txt", "/\xF0\x9F\x8D\x95.txt"},
        {"/%FF.txt", "/\xEF\xBF\xBD.txt"},
        {"/\xFF.txt", "/\xEF\xBF\xBD.txt"},
        {"/%E2%82.txt", "/\xEF\xBF\xBD.txt"},        // one maximal prefix, one replacement
        {"/%F0%9F%8D.txt", "/\xEF\xBF\xBD.txt"},
        {"/%C0%AF.txt", "/\xEF\xBF\xBD\xEF\xBF\xBD.txt"},  // overlong: each byte replaced
        {"/%ED%A0%80.txt", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"},  // surrogate
        {"/%C3.txt", "/\xEF\xBF\xBD.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request));
        const Asset asset = lookup(table, c.request);
        EXPECT_EQ(asset.key, c.key);
        EXPECT_EQ(asset.mime, "text/plain");
    }
}

TEST(Lookup, TableWithoutStartPageNamesThePath) {
    testing::TableBuilder builder;
    // The table points into the builder's storage, so the builder has to outlive it.
    const AssetTable& table = builder.add_all(embedded_table(), {"/index.html"}).build();

    EXPECT_EQ(lookup(table, "/about").key, "/about.html");
    // "/" and "" both turn into "/index.html" before the first find(), yet the error must carry
    // the request as it was given.
    for (std::string_view request : {"/admin/settings", "/", ""}) {
        try {
            lookup(table, request);
            ADD_FAILURE() << "no error for \"" << request << "\"";
        } catch (const AssetNotFound& e) {
            EXPECT_EQ(e.path(), request);
            // The quotes are part of the search because an empty request alone would be found in
            // any message.
            EXPECT_NE(std::string_view(e.what()).find("\"" + std::string(request) + "\""), std::string_view::npos)
                << e.what();
        }
    }
}

TEST(Lookup, EmptyTableFindsNothing) {
    // With zero entries and buckets find() returns before it reads either array, so the null
    // pointers are never followed.
    const AssetTable empty{nullptr, 0, nullptr, 0, 0};
    EXPECT_EQ(empty.find("/index.html"), nullptr);
    EXPECT_THROW(lookup(empty, "/"), AssetNotFound);
}

TEST(Lookup, CorruptStreamsAreReported) {
    const AssetEntry& script = fixture_entry("/assets/app-abc123.js");
    static const std::uint8_t garbage[] = "this is not a brotli stream at all";
    // Only the size is halved; the data still points at the valid stream, and the decoder runs out
    // of input before its end.
    AssetEntry truncated = script;
    truncated.size = script.size / 2;
    AssetEntry not_brotli = script;
    not_brotli.data = garbage;
    // Leaves out the terminating zero of the literal.
    not_brotli.size = sizeof garbage - 1;
    AssetEntry longer = script;
    // The stream itself decodes successfully here; only the check for unfilled output in decode()
    // rejects it.
    longer.plain_size = script.plain_size + 1;
    AssetEntry shorter = script;
    // The decoder fills the output and still has a byte to write, so it does not report success.
    shorter.plain_size = script.plain_size - 1;
    AssetEntry empty = script;
    empty.size = 0;

    const struct {
        const char* name;
        AssetEntry entry;
    } cases[] = {{"truncated", truncated}, {"not brotli", not_brotli}, {"plain size too large", longer},
                 {"plain size too small", shorter}, {"empty stream", empty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TableBuilder builder;
        // The original entry is skipped before its replacement is added, since
        // build_perfect_hash() throws on duplicate keys.
        const AssetTable& table =
            builder.add_all(embedded_table(), {"/assets/app-abc123.js"}).add("/assets/app-abc123.js", c.entry).build();
        try {
            lookup(table, "/assets/app-abc123.js");
            ADD_FAILURE() << "no error";
        } catch (const AssetCorrupt& e) {
            EXPECT_NE(std::string_view(e.what()).find("/assets/app-abc123.js"), std::string_view::npos) << e.what();
        }
        // Runs on the same thread as the failed decode, so it also covers a decoder drawing on the
        // arena blocks that the failed one gave back.
        EXPECT_EQ(lookup(table, "/").key, "/index.html");  // the rest of the table still answers
    }
}

TEST(Table, ScriptsCarryTheirCspDigest) {
    // openssl dgst -sha256 -binary fixture/assets/app-abc123.js | base64
    EXPECT_EQ(fixture_entry("/assets/app-abc123.js").csp_digest,
              "'sha256-4wOZqrG2SRmD1hGQXbAJ8IBdjxFZgyIB/CYtdKtLbiA='");
    // Walks the entries in slot order, which is unrelated to their paths.
    for (std::size_t i = 0; i < embedded_table().count; ++i) {
        const AssetEntry& e = embedded_table().entries[i];
        if (!e.path.ends_with(".js")) {
            EXPECT_TRUE(e.csp_digest.empty()) << e.path;
        }
    }
}

TEST(Table, HoldsEveryFixtureFile) {
    std::vector<std::string> files;
    const std::filesystem::path root(TALVORA_FIXTURE_DIR);
    for (const auto& f : std::filesystem::recursive_directory_iterator(root))
        if (f.is_regular_file()) files.push_back("/" + f.path().lexically_relative(root).generic_string());
    // Equal counts, together with every file being found below, leave no room for an entry without
    // a file.
    ASSERT_EQ(embedded_table().count, files.size());
    for (const auto& key : files) {
        SCOPED_TRACE(key);
        const AssetEntry* e = embedded_table().find(key);
        // Has to be an ASSERT because the entry is dereferenced next.
        ASSERT_NE(e, nullptr);
        // The size must be exact, as decode() accepts neither a shorter nor a longer result.
        EXPECT_EQ(e->plain_size, fixture_file(key).size());
        EXPECT_EQ(lookup(embedded_table(), key).bytes, fixture_file(key));
    }
}

}  // namespace
}  // namespace talvora::assets
