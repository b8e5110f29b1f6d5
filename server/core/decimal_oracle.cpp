// Answers decimal operations read from standard input, one per line, so that
// decimal_differential.py can compare thousands of them with a reference in
// one process. Each line gives one answer line:
//
//   add A B | sub A B | mul A B | div A B  ->  canonical result
//   round A N                              ->  A rounded to N decimals
//   cmp A B                                ->  -1, 0 or 1
//   scaled A N                             ->  A × 10^N as an integer
//   parse TEXT | wire TEXT                 ->  canonical value of TEXT (rest of the line)
//
// Operands A and B are read with Decimal::parse. A failure prints
// "ERR <code>" with the error's short code.
#include "core/decimal.h"

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

using tavelo::Decimal;
using tavelo::DecimalError;
using tavelo::DecimalResult;

void put_error(std::string& out, DecimalError error) {
    out += "ERR ";
    out += tavelo::decimal_error_code(error);
}

template <class T> void put_result(std::string& out, const DecimalResult<T>& result) {
    if (!result) {
        put_error(out, result.error());
    } else if constexpr (std::is_same_v<T, Decimal>) {
        out += result->to_string();
    } else {
        out += std::to_string(*result);
    }
}

// Splits off the next space-separated word.
std::string_view next_word(std::string_view& rest) {
    const auto end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return word;
}

void answer(std::string_view line, std::string& out) {
    const auto space = line.find(' ');
    const std::string_view op = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    if (op == "parse") {
        return put_result(out, Decimal::parse(rest));
    }
    if (op == "wire") {
        return put_result(out, Decimal::parse_wire(rest));
    }
    std::string_view words = rest;
    const auto a = Decimal::parse(next_word(words));
    const std::string_view second = next_word(words);
    if (!a) {
        out += "ERR bad_operand";
        return;
    }
    if (op == "round" || op == "scaled") {
        int n = 0;
        const auto parsed = std::from_chars(second.data(), second.data() + second.size(), n);
        if (parsed.ec != std::errc{}) {
            out += "ERR bad_operand";
        } else if (op == "round") {
            put_result(out, a->round(n));
        } else {
            put_result(out, a->to_scaled(n));
        }
        return;
    }
    const auto b = Decimal::parse(second);
    if (!b) {
        out += "ERR bad_operand";
    } else if (op == "add") {
        put_result(out, a->add(*b));
    } else if (op == "sub") {
        put_result(out, a->subtract(*b));
    } else if (op == "mul") {
        put_result(out, a->multiply(*b));
    } else if (op == "div") {
        put_result(out, a->divide(*b));
    } else if (op == "cmp") {
        out += std::to_string(a->compare(*b));
    } else {
        out += "ERR bad_operation";
    }
}

} // namespace

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string out;
    while (std::getline(std::cin, line)) {
        answer(line, out);
        out += '\n';
        if (out.size() > (1 << 16)) {
            std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::cout.flush();
    return std::cout ? 0 : 1;
}
