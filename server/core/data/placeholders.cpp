// Rewriting of `?` placeholders into PostgreSQL's numbered $n form. The scan
// knows the lexical forms in which a `?` is text rather than a placeholder:
// '...' (with '' inside), E'...' (with backslash escapes), "..." identifiers,
// $tag$...$tag$ bodies, -- line comments and /* nested */ comments.
#include "core/data/connection.hpp"

namespace talvora::data::detail {

namespace {

// Copies SQL text while replacing each live `?` with $1, $2 and so on. rewrite_placeholders walks
// the text once, and the character at i selects a branch; quoted text and comments are skipped to
// their end with a second index j and copied in one piece. ident_char tells whether a preceding E
// or $ stands alone or belongs to a longer name.
bool ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::string rewrite_placeholders(std::string_view sql, std::size_t* count) {
    std::string out;
    out.reserve(sql.size() + 16);
    std::size_t n = 0;
    const std::size_t size = sql.size();
    std::size_t i = 0;
    // Copies from i up to end and moves i there, so the main loop resumes behind the skipped
    // piece. end must not exceed size.
    auto copy_until = [&](std::size_t end) {
        out.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < size) {
        const char c = sql[i];
        const char next = i + 1 < size ? sql[i + 1] : '\0';
        // "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". A PostgreSQL
        // operator spelled with `?` would be numbered as well.
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
            ++i;
        } else if (c == '\'') {
            // E'...' when the quote follows a lone E or e.
            const bool escapes = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !ident_char(sql[i - 2]));
            std::size_t j = i + 1;
            while (j < size) {
                if (escapes && sql[j] == '\\') {
                    // Steps over the escaped character, so \' does not end the string. j may pass
                    // size here, hence the min below.
                    j += 2;
                } else if (sql[j] == '\'') {
                    if (j + 1 < size && sql[j + 1] == '\'') j += 2;
                    else break;
                } else {
                    ++j;
                }
            }
            // Includes the closing quote; an unterminated string is copied to the end of the text.
            copy_until(std::min(size, j + 1));
        } else if (c == '"') {
            std::size_t j = i + 1;
            while (j < size) {
                if (sql[j] == '"') {
                    if (j + 1 < size && sql[j + 1] == '"') j += 2;
                    else break;
                } else {
                    ++j;
                }
            }
            copy_until(std::min(size, j + 1));
        } else if (c == '-' && next == '-') {
            // Stops before the newline, which the main loop then copies as an ordinary character.
            const std::size_t j = sql.find('\n', i);
            copy_until(j == std::string_view::npos ? size : j);
        } else if (c == '/' && next == '*') {
            int level = 0;
            std::size_t j = i;
            while (j < size) {
                if (sql[j] == '/' && j + 1 < size && sql[j + 1] == '*') {
                    ++level;
                    j += 2;
                } else if (sql[j] == '*' && j + 1 < size && sql[j + 1] == '/') {
                    j += 2;
                    if (--level == 0) break;
                } else {
                    ++j;
                }
            }
            copy_until(std::min(size, j));
        } else if (c == '$' && (i == 0 || !ident_char(sql[i - 1]))) {
            // $tag$ ... $tag$ (the tag may be empty); $1 is a parameter, left as is.
            std::size_t j = i + 1;
            while (j < size && ident_char(sql[j]) && !(sql[j] >= '0' && sql[j] <= '9' && j == i + 1)) ++j;
            if (j < size && sql[j] == '$') {
                // The tag includes both dollar signs, so $a$ is closed only by $a$, and a $$
                // inside is plain text.
                const std::string_view tag = sql.substr(i, j - i + 1);
                const std::size_t close = sql.find(tag, j + 1);
                copy_until(close == std::string_view::npos ? size : close + tag.size());
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    // The number of placeholders found; callers that do not need it may pass null.
    if (count) *count = n;
    return out;
}

}  // namespace talvora::data::detail
