// Speed of the decimal operations on figures typical of stock movements:
// quantities such as 12.5, prices such as 125000, unit factors such as
// 0.083333, plus one 20-digit case per operation for the wide paths.
#include "core/decimal.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using tavelo::Decimal;

// Uses parse() rather than parse_wire(), so fixture text may carry a leading "-"; every fixture
// below is valid text, so value() always finds a decimal.
Decimal value(const char* text) {
    return Decimal::parse(text).value();
}

const Decimal QTY = value("12.5");
const Decimal PRICE = value("125000");
const Decimal FACTOR = value("0.083333");
// Its coefficient still fits 64 bits (about 1.23 × 10^19), while WIDE_FRACTION's 20-digit
// coefficient does not, so operations pairing the two leave the 64-bit paths.
const Decimal WIDE = value("12345678901234567890");
const Decimal WIDE_FRACTION = value("0.98765432109876543211");

void parse_quantity(benchmark::State& state) {
    for (auto _ : state) {
        // DoNotOptimize keeps each result alive so the compiler cannot drop the call being timed.
        benchmark::DoNotOptimize(Decimal::parse_wire("12.5"));
    }
}
BENCHMARK(parse_quantity);

void parse_twenty_digits(benchmark::State& state) {
    for (auto _ : state) {
        // Exactly 20 significant digits, the most parse_wire() accepts.
        benchmark::DoNotOptimize(Decimal::parse_wire("12345678.901234567891"));
    }
}
BENCHMARK(parse_twenty_digits);

void format_quantity(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QTY.to_string());
    }
}
BENCHMARK(format_quantity);

void format_twenty_digits(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(WIDE_FRACTION.to_string());
    }
}
BENCHMARK(format_twenty_digits);

void add_quantities(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QTY.add(FACTOR));
    }
}
BENCHMARK(add_quantities);

void add_twenty_digits(benchmark::State& state) {
    for (auto _ : state) {
        // Exponents 0 and -20 differ by 20, above 18, so this times the branch that folds far-low
        // digits into one sticky unit.
        benchmark::DoNotOptimize(WIDE.add(WIDE_FRACTION));
    }
}
BENCHMARK(add_twenty_digits);

void multiply_quantity_by_factor(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QTY.multiply(FACTOR));
    }
}
BENCHMARK(multiply_quantity_by_factor);

void multiply_quantity_by_price(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QTY.multiply(PRICE));
    }
}
BENCHMARK(multiply_quantity_by_price);

void multiply_twenty_digits(benchmark::State& state) {
    for (auto _ : state) {
        // The exact product is about 1.2 × 10^39, above 2^128, so this times the 256-bit multiply
        // and the division by 10^18.
        benchmark::DoNotOptimize(WIDE.multiply(WIDE_FRACTION));
    }
}
BENCHMARK(multiply_twenty_digits);

void divide_quantity_by_factor(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QTY.divide(FACTOR));
    }
}
BENCHMARK(divide_quantity_by_factor);

void divide_twenty_digits(benchmark::State& state) {
    for (auto _ : state) {
        // Both coefficients have 20 digits, so the scale is 21 and 20 + 21 exceeds 38; this times
        // the 18-digit long-division loop.
        benchmark::DoNotOptimize(WIDE.divide(WIDE_FRACTION));
    }
}
BENCHMARK(divide_twenty_digits);

void round_to_four_decimals(benchmark::State& state) {
    // The product is formed before the loop so only round() is timed; 10416625 drops 625, digit 6
    // rounds up, giving 1.0417.
    const Decimal product = QTY.multiply(FACTOR).value(); // 1.0416625
    for (auto _ : state) {
        benchmark::DoNotOptimize(product.round(4));
    }
}
BENCHMARK(round_to_four_decimals);

void to_scaled_quantity(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(QTY.to_scaled(4));
    }
}
BENCHMARK(to_scaled_quantity);

void from_scaled_quantity(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decimal::from_scaled(125000, 4));
    }
}
BENCHMARK(from_scaled_quantity);

// A stock movement in miniature: read a quantity and a factor, form the base
// quantity rounded to 4 decimals, and turn it into the stored integer.
void movement_pipeline(benchmark::State& state) {
    // Parsing stays inside the loop, so each iteration costs a full movement: 12.5 × 0.083333
    // rounds to 1.0417 and is stored as 10417.
    for (auto _ : state) {
        const auto qty = Decimal::parse_wire("12.5");
        const auto factor = Decimal::parse_wire("0.083333");
        const auto base = qty->multiply(*factor)->round(4);
        benchmark::DoNotOptimize(base->to_scaled(4));
    }
}
BENCHMARK(movement_pipeline);

} // namespace

BENCHMARK_MAIN();
