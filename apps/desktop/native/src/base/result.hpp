#pragma once
// A failure is a plain text that travels unchanged to the page, which shows it after its
// own prefix; there are no error codes across command boundaries.
#include <expected>
#include <string>

namespace oskra {

template <class T>
using Result = std::expected<T, std::string>;

inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace oskra

// g++ 12's <expected> has no and_then/transform; a GNU statement expression gives us early return.
#define OSKRA_TRY(expr)                                                     \
    ({                                                                      \
        auto&& _oskra_r = (expr);                                           \
        if (!_oskra_r) return std::unexpected(std::move(_oskra_r).error()); \
        std::move(_oskra_r).value();                                        \
    })
