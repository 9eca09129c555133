// ns per URL for parse_uri (under its C++ and its C name) over realistic URLs, and strremove on
// back-to-back markers, each against the word-for-word reading of the algorithm.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "literal_reference.h"
#include "uri_parse.h"

namespace {

using urisplit::FIELD_BUFFER_SIZE;

const char *const REALISTIC_URLS[] = {
    "http://example.com",
    "http://example.com/",
    "http://localhost:8080/",
    "http://www.example.org/index.html",
    "http://127.0.0.1:5000/api/v1/users?id=42",
    "http://en.wikipedia.org/wiki/Uniform_Resource_Identifier#Syntax",
    "http://cdn.example.net:8443/static/js/app.3f9a1c.min.js?v=20261208",
    "http://user:secret@intranet.example.com:8000/reports/2026/q4.pdf",
    "http://search.example.com/search?q=split+url+c%2B%2B&lang=en&page=2&safe=off",
    "http://[2001:db8::1]:8080/status",
    "http://proxy.example.com:3128/http://inner.example.com/path",
    "http://shop.example.co.uk/catalog/category/electronics/computers/laptops/"
    "product-1234567890?utm_source=newsletter&utm_medium=email&utm_campaign=winter_sale_2026"
    "&ref=homepage_banner#reviews",
};
constexpr std::size_t URL_COUNT = sizeof REALISTIC_URLS / sizeof *REALISTIC_URLS;

struct Fields {
    char host[FIELD_BUFFER_SIZE], path[FIELD_BUFFER_SIZE], port[FIELD_BUFFER_SIZE];
};

void report_ns_per_url(benchmark::State &state) {
    state.counters["ns_per_url"] =
        benchmark::Counter(static_cast<double>(state.iterations() * URL_COUNT),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each call gets a fresh copy of the text, as the routine edits it; the copy is timed too.
template <int (*parse)(char *, char *, char *, char *)>
void BM_parse_realistic(benchmark::State &state) {
    std::size_t lengths[URL_COUNT];
    for (std::size_t i = 0; i < URL_COUNT; ++i) lengths[i] = std::strlen(REALISTIC_URLS[i]) + 1;
    char scratch[FIELD_BUFFER_SIZE];
    Fields fields;
    for (auto _ : state) {
        for (std::size_t i = 0; i < URL_COUNT; ++i) {
            std::memcpy(scratch, REALISTIC_URLS[i], lengths[i]);
            benchmark::DoNotOptimize(parse(scratch, fields.host, fields.path, fields.port));
            benchmark::ClobberMemory();
        }
    }
    report_ns_per_url(state);
}

// The floor: only the copy of each text into the scratch buffer.
int copy_only(char *, char *, char *, char *) {
    return 0;
}

template <char *(*remove)(char *, const char *)>
void BM_strremove_markers(benchmark::State &state) {
    std::string original;
    for (std::int64_t i = 0; i < state.range(0); ++i) original += "http://";
    original += "h/x";
    std::string text = original;
    for (auto _ : state) {
        state.PauseTiming();
        text = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(remove(text.data(), "http://"));
    }
    state.SetComplexityN(state.range(0));
}

void marker_counts(benchmark::internal::Benchmark *benchmark) {
    for (int markers : {1000, 2000, 4000, 8000, 16000}) benchmark->Arg(markers);
    benchmark->Complexity();
}

}  // namespace

BENCHMARK_TEMPLATE(BM_parse_realistic, copy_only)->Name("BM_copy_only");
BENCHMARK_TEMPLATE(BM_parse_realistic, urisplit::parse_uri)->Name("BM_parse_uri");
BENCHMARK_TEMPLATE(BM_parse_realistic, urisplit_parse_uri)->Name("BM_parse_uri_c_name");
BENCHMARK_TEMPLATE(BM_parse_realistic, literal::parse_uri)->Name("BM_parse_uri_literal");
BENCHMARK_TEMPLATE(BM_strremove_markers, urisplit::strremove)
    ->Name("BM_strremove")
    ->Apply(marker_counts);
BENCHMARK_TEMPLATE(BM_strremove_markers, literal::strremove)
    ->Name("BM_strremove_literal")
    ->Apply(marker_counts);

BENCHMARK_MAIN();
