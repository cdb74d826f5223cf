// Unit tests of the pure pieces under the router: paging forms and
// parameters, multipart parsing, target decoding, body field readers, the
// upload type check and the brotli negotiation.
#include <gtest/gtest.h>

#include "core/api/errors.hpp"
#include "core/app/envelope.hpp"
#include "core/app/validate.hpp"
#include "core/http/target.hpp"
#include "core/http/uploads.hpp"
#include "core/http/web.hpp"
#include "harness.hpp"

namespace talvora {
namespace {

// The field a BadRequest names, or "" when f() does not throw one.
template <class F> std::string bad_field(F&& f) {
    // Only BadRequest is caught. Any other exception leaves the helper and fails the test, so a
    // wrong exception type is not mistaken for "no error".
    try {
        f();
    } catch (const BadRequest& e) {
        return e.field();
    }
    // Reached when f() returns normally, which lets tables write "" for rows that are expected to
    // be valid.
    return "";
}

// The three forms differ in where the total goes: beside the rows, inside a nested "data" object,
// or in a separate "pagination" object.
TEST(UnitEnvelope, PagingFormsHaveTheirShapes) {
    // Two rows against a total of 42: the total is passed in and must not be derived from the rows
    // on the page.
    Json rows = Json::array({{{"id", 1}}, {{"id", 2}}});
    // The extra object is merged in at the level of "total", not put under a key of its own. The
    // nested form below does the same one level down.
    EXPECT_EQ(app::paged_a(rows, 42, {{"sum", 7}}), Json::parse(R"({"data":[{"id":1},{"id":2}],"total":42,"sum":7})"));
    EXPECT_EQ(app::paged_b(rows, 42, {{"sum", 7}}),
              Json::parse(R"({"data":{"data":[{"id":1},{"id":2}],"total":42,"sum":7}})"));
    // The paging value is page 3 with limit 20. A total of 41 fills two pages of 20 and leaves one
    // row, so totalPages rounds up to 3.
    EXPECT_EQ(app::paged_c(rows, {3, 20}, 41),
              Json::parse(R"({"data":[{"id":1},{"id":2}],"pagination":{"page":3,"limit":20,"total":41,"totalPages":3}})"));
    // An empty result has 0 pages, although the current page is still 1.
    EXPECT_EQ(app::paged_c(Json::array(), {1, 20}, 0)["pagination"]["totalPages"], 0);
    // 40 rows at 20 a page fit exactly, so rounding up must not add a third page.
    EXPECT_EQ(app::paged_c(Json::array(), {1, 20}, 40)["pagination"]["totalPages"], 2);

    Response r = app::ok({{"id", 5}}, "Saved", 201);
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(Json::parse(r.body), Json::parse(R"({"data":{"id":5},"message":"Saved"})"));
    // Without a message the key is left out, not sent as an empty string.
    EXPECT_EQ(Json::parse(app::ok(Json::array()).body), Json::parse(R"({"data":[]})"));
}

// The two parameters treat range errors differently: a limit out of range is moved to the nearest
// bound, while a page below 1 is refused.
TEST(UnitEnvelope, PagingParameters) {
    struct Case {
        std::map<std::string, std::string> query;
        int page, limit;       // expected when valid
        std::string bad;       // expected field of the 400, or ""
    };
    // Without parameters the result is page 1, limit 20. Limits are held to 1 through 2000, so
    // "-4" becomes 1 and "5000" becomes 2000. Text that is not a whole number is refused for both,
    // including "2x", "1.5" and a value too large for an integer. An empty page is present but
    // invalid, so it does not fall back to the default.
    const Case cases[] = {
        {{}, 1, 20, ""},
        {{{"page", "3"}, {"limit", "50"}}, 3, 50, ""},
        {{{"limit", "0"}}, 1, 1, ""},
        {{{"limit", "-4"}}, 1, 1, ""},
        {{{"limit", "1000"}}, 1, 1000, ""},
        {{{"limit", "2000"}}, 1, 2000, ""},
        {{{"limit", "5000"}}, 1, 2000, ""},
        {{{"page", "0"}}, 0, 0, "page"},
        {{{"page", "-1"}}, 0, 0, "page"},
        {{{"page", "2x"}}, 0, 0, "page"},
        {{{"page", ""}}, 0, 0, "page"},
        {{{"page", "99999999999999999999"}}, 0, 0, "page"},
        {{{"limit", "ten"}}, 0, 0, "limit"},
        {{{"limit", "1.5"}}, 0, 0, "limit"},
    };
    for (const auto& c : cases) {
        Request req;
        // Set directly on the request, so target parsing plays no part here.
        req.query = c.query;
        SCOPED_TRACE(Json(c.query).dump());
        if (!c.bad.empty()) {
            // The expected name also tells which parameter was rejected, so an error on "limit"
            // reported as "page" would fail.
            EXPECT_EQ(bad_field([&] { app::paging(req); }), c.bad);
        } else {
            app::Paging p = app::paging(req);
            EXPECT_EQ(p.page, c.page);
            EXPECT_EQ(p.limit, c.limit);
        }
    }
}

// Checks the part count over many bodies first, then the contents of a single part, then the bound
// on the number of parts.
TEST(UnitMultipart, ParsesPartsAndRefusesMalformedBodies) {
    const std::string type = "multipart/form-data; boundary=XyZ";
    struct Case {
        const char* name;
        std::string content_type;
        std::string body;
        std::size_t parts;   // expected part count when valid
        std::string bad;     // field of the expected 400
    };
    // The second row gathers what must be tolerated: a quoted boundary, text before the first
    // delimiter, a lower-case header name, a part with an empty value and no line break after the
    // closing delimiter. Every malformed body is reported on the field "body", whatever is wrong
    // with it.
    const Case cases[] = {
        {"one file", type,
         "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n"
         "\x89PNG\r\n--XyZ--\r\n",
         1, ""},
        {"quoted boundary and preamble", "multipart/form-data; boundary=\"XyZ\"",
         "preamble\r\n--XyZ\r\ncontent-disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ\r\n"
         "Content-Disposition: form-data; name=\"b\"\r\n\r\n\r\n--XyZ--",
         2, ""},
        {"not multipart", "application/json", "{}", 0, "body"},
        {"no boundary", "multipart/form-data", "--XyZ--", 0, "body"},
        {"no closing delimiter", type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nabc", 0, "body"},
        {"no disposition", type, "--XyZ\r\nContent-Type: text/plain\r\n\r\nabc\r\n--XyZ--", 0, "body"},
        {"disposition without name", type, "--XyZ\r\nContent-Disposition: form-data\r\n\r\nabc\r\n--XyZ--", 0, "body"},
        {"unterminated quote", type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\r\n\r\nabc\r\n--XyZ--", 0,
         "body"},
        {"no first delimiter", type, "garbage", 0, "body"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request req;
        // Lower case here and "Content-Type" further down: files() must find the header either
        // way.
        req.headers["content-type"] = c.content_type;
        req.body = c.body;
        if (!c.bad.empty()) {
            // The body is parsed when files() is called, so that call has to be inside the lambda
            // for the exception to be seen.
            EXPECT_EQ(bad_field([&] { req.files(); }), c.bad);
        } else {
            EXPECT_EQ(req.files().size(), c.parts);
        }
    }

    Request req;
    req.headers["Content-Type"] = type;
    // Takes the body of the first row, so "one file" must stay at the top of the table.
    req.body = cases[0].body;
    auto parts = req.files();
    // Stops the test when the count is wrong, since parts[0] is read next.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].field, "file");
    EXPECT_EQ(parts[0].filename, "a.png");
    EXPECT_EQ(parts[0].content_type, "image/png");
    // Exactly four bytes: the line break before the closing delimiter belongs to the delimiter and
    // not to the content.
    EXPECT_EQ(parts[0].bytes, "\x89PNG");

    // A body of many tiny parts is refused rather than parsed without bound.
    std::string many;
    for (int i = 0; i < 100; ++i) many += "--XyZ\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nx\r\n";
    // The closing delimiter makes the body well formed, so the number of parts is what gets it
    // refused. The request has already been parsed once, so files() must read the new body and not
    // return an earlier result.
    req.body = many + "--XyZ--";
    EXPECT_EQ(bad_field([&] { req.files(); }), "body");
}

// Shows the two outcomes of bad input: broken JSON is a BadRequest on "body", an unusable id in
// the path is a NotFound.
TEST(UnitRequest, JsonBodyAndIdCaptures) {
    struct Case {
        std::string body;
        bool valid;
    };
    // A blank body counts as valid, and so does an array, because json() does not insist on an
    // object; object_body() does that. The last row is balanced JSON, but 100 levels of nesting
    // are more than the parser accepts.
    const Case cases[] = {{R"({"a":1})", true},     {"  ", true},  {"[1,2]", true}, {"{bad", false},
                          {R"({"a":1} x)", false}, {"\"x", false}, {std::string(100, '[') + std::string(100, ']'), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Request req;
        req.body = c.body;
        EXPECT_EQ(bad_field([&] { req.json(); }), c.valid ? "" : "body");
    }

    // An id must be a whole number above zero that fits the integer type. Zero, a negative number,
    // trailing letters and an overflowing value are all treated as a resource that does not exist.
    for (const char* text : {"", "0", "-3", "12a", "99999999999999999999"}) {
        Request req;
        req.params["id"] = text;
        EXPECT_THROW(req.id_param(), NotFound) << text;
    }
    Request req;
    req.params["id"] = "42";
    EXPECT_EQ(req.id_param(), 42);
    req.headers["X-Branch-Id"] = "7";
    // Stored as "X-Branch-Id" and read in lower case: header lookup ignores case.
    EXPECT_EQ(req.header("x-branch-id").value_or(""), "7");
}

TEST(UnitTarget, DecodesPathAndQuery) {
    struct Case {
        const char* target;
        const char* path;
        std::map<std::string, std::string> query;
    };
    // In the second row "%2F" becomes a slash in the path, and "%41+B" becomes "A B" because a
    // plus in the query means a space. For a repeated key the first value wins, empty pairs are
    // skipped and a name without "=" gets an empty value. Broken escapes stay as written. A
    // fragment is cut off before the query is looked for, so "?x=1" after "#" is ignored.
    const Case cases[] = {
        {"/api/v1/health", "/api/v1/health", {}},
        {"/a%20b/c%2Fd?x=1&y=%41+B", "/a b/c/d", {{"x", "1"}, {"y", "A B"}}},
        {"/p?a=1&a=2&&flag&e=", "/p", {{"a", "1"}, {"flag", ""}, {"e", ""}}},
        {"/bad%zz%4?q=%", "/bad%zz%4", {{"q", "%"}}},
        {"/p#frag?x=1", "/p", {}},
    };
    for (const auto& c : cases) {
        // Declared inside the loop because parse_target fills them by reference; each row starts
        // with an empty map.
        std::string path;
        std::map<std::string, std::string> query;
        http::parse_target(c.target, path, query);
        EXPECT_EQ(path, c.path) << c.target;
        EXPECT_EQ(query, c.query) << c.target;
    }
}

// The readers either return a cleaned value or throw a BadRequest naming the field they were asked
// for.
TEST(UnitValidate, FieldReaders) {
    const Json body = Json::parse(R"({"name":"  Tea  ","blank":"  ","n":3,"f":2.5,"big":3.0,"s":"x","flag":true,
                                     "status":"active","email":" Ann@Example.COM "})");
    // Surrounding spaces are removed before the value is returned, and also before its length is
    // checked.
    EXPECT_EQ(app::require_text(body, "name"), "Tea");
    // 3.0 is accepted as an integer because it has no fraction; 2.5 is refused in the table below.
    EXPECT_EQ(app::require_int(body, "big"), 3);
    // Both trimmed and lower-cased, so addresses differing only in case come out the same.
    EXPECT_EQ(app::require_email(body, "email"), "ann@example.com");
    EXPECT_EQ(app::require_choice(body, "status", {"active", "inactive"}), "active");
    // A missing optional field gives an empty result and no error.
    EXPECT_FALSE(app::optional_text(body, "missing"));
    EXPECT_EQ(app::optional_bool(body, "flag"), true);

    struct Case {
        const char* name;
        // Each read is stored as a function and run later inside bad_field(). The lambdas hold
        // body by reference, so it must outlive the table.
        std::function<void()> read;
        const char* field;
    };
    // "too long" allows 1 to 2 characters, and "Tea" has 3 after trimming. "int out of range"
    // reads 3 against 5 to 10. Types are not converted: the number 3 is not accepted as text, nor
    // "x" as a number or a bool.
    const Case cases[] = {
        {"missing", [&] { app::require_text(body, "missing"); }, "missing"},
        {"blank", [&] { app::require_text(body, "blank"); }, "blank"},
        {"too long", [&] { app::require_text(body, "name", {1, 2}); }, "name"},
        {"number as text", [&] { app::require_text(body, "n"); }, "n"},
        {"fraction as int", [&] { app::require_int(body, "f"); }, "f"},
        {"int out of range", [&] { app::require_int(body, "n", 5, 10); }, "n"},
        {"text as number", [&] { app::require_number(body, "s"); }, "s"},
        {"text as bool", [&] { app::optional_bool(body, "s"); }, "s"},
        {"not a choice", [&] { app::require_choice(body, "s", {"a", "b"}); }, "s"},
        {"bad email", [&] { app::require_email(body, "name"); }, "name"},
    };
    for (const auto& c : cases) EXPECT_EQ(bad_field(c.read), c.field) << c.name;

    Request not_object;
    not_object.body = "[1]";
    // "[1]" is valid JSON, so it is the object check that refuses it.
    EXPECT_EQ(bad_field([&] { app::object_body(not_object); }), "body");
}

TEST(UnitValidate, EmailPattern) {
    // Several dots are fine on either side of the at sign, and so is a plus tag.
    for (const char* good : {"a@b.c", "first.last+tag@shop.example.com", "x@y.z.w"}) EXPECT_TRUE(app::is_email(good)) << good;
    // The domain needs a dot with something on both sides, so "a@b", "a@.c" and "a@b." fail. A
    // second at sign or a space anywhere is refused too.
    for (const char* bad : {"", "a", "a@b", "@b.c", "a@.c", "a@b.", "a b@c.d", "a@b@c.d", "a@b .c"})
        EXPECT_FALSE(app::is_email(bad)) << bad;
}

// A file is accepted only when its leading bytes and its extension name the same type. The
// client's declared content type is not an input to classify_upload().
TEST(UnitUploads, TypeNeedsSignatureAndExtension) {
    const std::string png = test::tiny_png();
    struct Case {
        const char* filename;
        std::string bytes;
        const char* type;  // expected content type, nullptr for refused
    };
    // Extensions match in either case. Binary samples with NUL bytes are built with an explicit
    // length, since a plain literal would end at the first NUL: the webp header counts 16. Text
    // types have no signature, so they must be valid UTF-8 without NUL bytes and carry a listed
    // extension, which html and svg do not.
    const Case cases[] = {
        {"logo.png", png, "image/png"},
        {"LOGO.PNG", png, "image/png"},
        {"photo.jpeg", "\xFF\xD8\xFF\xE0rest", "image/jpeg"},
        {"anim.gif", "GIF89a....", "image/gif"},
        {"pic.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
        {"doc.pdf", "%PDF-1.7\n", "application/pdf"},
        {"sheet.xlsx", std::string("PK\x03\x04\x14\0", 6), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"list.csv", "name,price\nTea,2.50\n", "text/csv; charset=utf-8"},
        {"note.txt", "caf\xC3\xA9\n", "text/plain; charset=utf-8"},
        {"logo.txt", png, nullptr},                   // signature and extension disagree
        {"fake.png", "hello", nullptr},               // text named as an image
        {"page.html", "<html></html>", nullptr},      // text type not on the list
        {"image.svg", "<svg></svg>", nullptr},
        {"tool.exe", "MZ\x90\0", nullptr},
        {"tool.png", std::string("MZ\x90\0", 4), nullptr},
        {"noext", png, nullptr},
        {"bin.txt", std::string("ab\0cd", 5), nullptr},
        {"latin1.csv", "caf\xE9\n", nullptr},        // not UTF-8
    };
    for (const auto& c : cases) {
        auto kind = http::classify_upload(c.filename, c.bytes);
        if (c.type) {
            // An ASSERT, because the next line reads through the result.
            ASSERT_TRUE(kind) << c.filename;
            EXPECT_EQ(kind->content_type, c.type) << c.filename;
        } else {
            EXPECT_FALSE(kind) << c.filename;
        }
    }

    // Spaces, brackets, non-ASCII letters and two dots inside a name are allowed.
    for (const char* ok : {"a.png", "my photo (1).jpg", "ünïcode.pdf", "report..final.pdf"}) EXPECT_TRUE(http::is_plain_file_name(ok)) << ok;
    // Both kinds of slash are refused whatever the platform, as are control characters and the
    // names "." and "..".
    for (const char* bad : {"", ".", "..", "../../etc/passwd.png", "..\\x.png", "a/b.png", "C:\\x.png", "a\nb.png"})
        EXPECT_FALSE(http::is_plain_file_name(bad)) << bad;
    // Stricter than file names: a key is used in a URL, so spaces, percent signs, slashes and a
    // leading dot are all refused.
    for (const char* ok : {"0a1b2c.png", "A-b_c.d"}) EXPECT_TRUE(http::is_storage_key(ok)) << ok;
    for (const char* bad : {"", ".hidden", "../x", "a/b", "a b", "a%2e"}) EXPECT_FALSE(http::is_storage_key(bad)) << bad;
}

TEST(UnitWeb, BrotliNegotiation) {
    struct Case {
        const char* header;
        bool br;
    };
    // A quality of zero means "not acceptable" in HTTP, so "br;q=0" and "br;q=0.0" must not select
    // brotli, while "br;q=0.5" does. The name is compared as a whole token without regard to case,
    // so "brotli" does not count as "br".
    const Case cases[] = {{"br", true},           {"gzip, deflate, br", true}, {"gzip, br;q=0.5", true},
                          {"BR", true},           {"gzip", false},             {"br;q=0", false},
                          {"br;q=0.0, gzip", false}, {"", false},              {"brotli", false}};
    for (const auto& c : cases) EXPECT_EQ(http::accepts_brotli(c.header), c.br) << c.header;
}

// Digests come back in page order and already quoted, the form in which a Content-Security-Policy
// lists script hashes.
TEST(UnitWeb, InlineScriptsOfAPageAreHashedAndDataBlocksAreNot) {
    const std::string alert = "'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='";  // alert(1)
    const std::string go = "'sha256-5KYv+PUboo5h+0+YAtGRPbwv5d/QxzHslP4YGnUaxRw='";     // go()
    struct Case {
        const char* html;
        std::vector<std::string> digests;
    };
    // A type of module or text/javascript is hashed like no type at all; application/ld+json is
    // data and is skipped. A script with src is skipped as well, but "data-src" must not be taken
    // for src. A script that is never closed gives no digest, and the one before it still counts.
    const Case cases[] = {
        {"<script>alert(1)</script>", {alert}},
        {"<SCRIPT type=\"module\">alert(1)</SCRIPT><script type='text/javascript'>go()</script>", {alert, go}},
        {"<script type=\"application/ld+json\">alert(1)</script>", {}},
        {"<script src=\"/assets/a.js\">alert(1)</script><script data-src=x>go()</script>", {go}},
        {"<script async>go()</script><script>unclosed", {go}},
        {"<p>no scripts</p>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(http::inline_script_digests(c.html), c.digests) << c.html;
}

}  // namespace
}  // namespace talvora
