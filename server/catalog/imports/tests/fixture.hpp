// The fixture of the import API tests: the shared API fixture, file uploads
// and row counts.
#pragma once

#include <string>
#include <vector>

#include "api_fixture.hpp"

namespace talvora::test {

class ImportsApi : public ApiTest {
public:
    HttpResponse upload(const std::string& path, const std::string& token, const std::string& filename,
                        const std::string& bytes) {
        return raw_post(path, token, multipart_body({{"file", filename, bytes, "text/csv"}}), multipart_type());
    }
    std::int64_t count(const std::string& sql, const std::vector<data::Value>& params = {}) {
        return db().query_row("SELECT COUNT(*) AS n FROM " + sql, params)->get<std::int64_t>("n");
    }
};

}  // namespace talvora::test
