// Typed failures that handlers throw; the router maps each to its status and
// the error envelope {"message": ...} in one place.
#pragma once

#include <stdexcept>
#include <string>

namespace talvora {

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string message, std::string field = {})
        : std::runtime_error(message), status_(status), field_(std::move(field)) {}
    int status() const noexcept { return status_; }
    const std::string& field() const noexcept { return field_; }

private:
    int status_;
    std::string field_;
};

// 400: bad input; `field` names the offending field and appears in the body.
struct BadRequest : ApiError {
    BadRequest(std::string field, std::string message) : ApiError(400, std::move(message), std::move(field)) {}
};
struct Unauthorized : ApiError {
    explicit Unauthorized(std::string message = "Unauthorized") : ApiError(401, std::move(message)) {}
};
struct Forbidden : ApiError {
    explicit Forbidden(std::string message = "You do not have permission to perform this action")
        : ApiError(403, std::move(message)) {}
};
struct NotFound : ApiError {
    explicit NotFound(std::string message = "Not found") : ApiError(404, std::move(message)) {}
};
struct Conflict : ApiError {
    explicit Conflict(std::string message) : ApiError(409, std::move(message)) {}
};
struct PayloadTooLarge : ApiError {
    explicit PayloadTooLarge(std::string message = "Request body too large") : ApiError(413, std::move(message)) {}
};
struct TooManyRequests : ApiError {
    explicit TooManyRequests(std::string message = "Too many requests, try again later") : ApiError(429, std::move(message)) {}
};

}  // namespace talvora
