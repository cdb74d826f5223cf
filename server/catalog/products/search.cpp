// The word-prefix table behind product search (see the products search
// migration): splitting texts into words, and keeping a product's rows of
// product_search_terms in step with its name, category, SKU and barcode.
#include <set>

#include "catalog/products/handlers.hpp"
#include "catalog/products/products.hpp"
#include "core/data/timestamp.hpp"

namespace talvora::catalog::products {

namespace {

// These limits also bound the size of the table: a word adds at most 32 prefixes.
constexpr std::size_t kMaxWordBytes = 32;
constexpr std::size_t kMaxWholeBytes = 64;

// Counting each byte from 0x80 up as part of a word keeps UTF-8 letters whole without decoding
// them.
bool word_byte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// `word` cut to at most `max` bytes without splitting a UTF-8 sequence.
std::string cut(std::string word, std::size_t max) {
    // The byte at `end` is the first one dropped. If it continues a character, the cut moves back
    // to that character's start: with a limit of 32 and a two-byte character at 31 and 32, the
    // word ends at 31 bytes.
    if (word.size() <= max) return word;
    std::size_t end = max;
    while (end > 0 && continuation(static_cast<unsigned char>(word[end]))) --end;
    word.resize(end);
    return word;
}

// Every prefix of `word` that ends on a character boundary.
void add_prefixes(const std::string& word, std::set<std::string>& out) {
    for (std::size_t n = 1; n <= word.size(); ++n) {
        // Skips a length that would end inside a character. "écran" has six bytes but gives five
        // prefixes, starting with the two-byte "é".
        if (n < word.size() && continuation(static_cast<unsigned char>(word[n]))) continue;
        out.insert(word.substr(0, n));
    }
}

std::string whole(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    std::string out;
    for (char c : text.substr(b, e - b)) out += lower(c);
    return cut(std::move(out), kMaxWholeBytes);
}

}  // namespace

std::vector<std::string> search_words(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (word_byte(static_cast<unsigned char>(c))) {
            current += lower(c);
            // Latin-1 capitals (U+00C0..U+00DE but U+00D7) fold like ASCII.
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            // In UTF-8 these capitals are 0xC3 followed by 0x80 to 0x9E, and the small letter lies
            // 0x20 higher: É (C3 89) becomes é (C3 A9). The excluded 0x97 is the multiplication
            // sign. The second byte is consumed here, hence the extra step of `i`.
            if (static_cast<unsigned char>(c) == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
                current += static_cast<char>(next + 0x20);
                ++i;
            }
        } else if (!current.empty()) {
            words.push_back(cut(std::move(current), kMaxWordBytes));
            current.clear();
        }
    }
    // A word that runs to the end of the text has no separator after it to store it.
    if (!current.empty()) words.push_back(cut(std::move(current), kMaxWordBytes));
    return words;
}

// The lower-case whole text a search also looks up (an SKU with punctuation).
std::string whole_term(std::string_view text) { return whole(text); }

namespace {

// The search terms of a product row (name, category, sku, barcode columns).
std::set<std::string> terms_of(const data::Row& row) {
    // The set drops prefixes that words share: "phone" and "photo" give seven terms, not ten.
    std::set<std::string> terms;
    for (const char* column : {"name", "category", "sku", "barcode"}) {
        const auto text = row.get_opt<std::string>(column);
        if (!text) continue;
        for (const auto& word : search_words(*text)) add_prefixes(word, terms);
    }
    // "CASE-GX1" is split into "case" and "gx1" above; the whole "case-gx1" is added here, without
    // prefixes of its own.
    for (const char* column : {"sku", "barcode"}) {
        const auto text = row.get_opt<std::string>(column);
        if (text && !whole(*text).empty()) terms.insert(whole(*text));
    }
    return terms;
}

// Writes (business, term, product, category) rows in statements of a few
// hundred rows; the category is lowered by the database, as the list's
// category filter lowers it.
class TermWriter {
public:
    explicit TermWriter(data::Session& s) : s_(s) {}
    void add(std::int64_t business_id, const std::string& term, std::int64_t product_id, const data::Row& product) {
        sql_ += params_.empty() ? "(?, ?, ?, lower(?))" : ", (?, ?, ?, lower(?))";
        params_.insert(params_.end(),
                       {business_id, term, product_id, product.get_opt<std::string>("category").value_or("")});
        if (params_.size() >= kRows * 4) flush();
    }
    void flush() {
        if (params_.empty()) return;
        s_.execute("INSERT INTO product_search_terms (business_id, term, product_id, category) VALUES " + sql_ +
                       " ON CONFLICT DO NOTHING",
                   params_);
        sql_.clear();
        params_.clear();
    }

private:
    static constexpr std::size_t kRows = 300;
    data::Session& s_;
    std::string sql_;
    std::vector<data::Value> params_;
};

constexpr std::string_view kIndexColumns = "SELECT id, business_id, name, category, sku, barcode FROM products ";

}  // namespace

void reindex_product(data::Session& s, std::int64_t product_id) {
    const auto row = s.query_row(std::string(kIndexColumns) + "WHERE id = ?", {product_id});
    s.execute("DELETE FROM product_search_terms WHERE product_id = ?", {product_id});
    if (!row) return;
    TermWriter writer(s);
    for (const auto& term : terms_of(*row)) writer.add(row->get<std::int64_t>("business_id"), term, product_id, *row);
    writer.flush();
    s.execute("UPDATE products SET search_indexed_at = ? WHERE id = ?", {data::now_timestamp(), product_id});
}

void index_batch(data::Session& s, std::int64_t batch_id) {
    TermWriter writer(s);
    for (const auto& row : s.query(std::string(kIndexColumns) + "WHERE import_batch_id = ?", {batch_id}))
        for (const auto& term : terms_of(row))
            writer.add(row.get<std::int64_t>("business_id"), term, row.get<std::int64_t>("id"), row);
    writer.flush();
    s.execute("UPDATE products SET search_indexed_at = ? WHERE import_batch_id = ?", {data::now_timestamp(), batch_id});
}

void index_pending(data::Session& s, std::int64_t business_id) {
    // Read from the partial index of pending rows. On PostgreSQL the business
    // is matched with ANY and kept in the ordering, so that no plan walks the
    // primary key through every product when nothing is pending.
    const std::string pending =
        s.dialect() == data::Dialect::postgres
            ? "SELECT id FROM products WHERE business_id = ANY(ARRAY[CAST(? AS BIGINT)]) AND search_indexed_at IS NULL "
              "ORDER BY business_id, id LIMIT 200"
            : "SELECT id FROM products WHERE business_id = ? AND search_indexed_at IS NULL ORDER BY id LIMIT 200";
    for (;;) {
        const auto rows = s.query(pending, {business_id});
        if (rows.empty()) return;
        s.transaction([&](data::Session& t) {
            for (const auto& row : rows) reindex_product(t, row.get<std::int64_t>("id"));
        });
    }
}

}  // namespace talvora::catalog::products
