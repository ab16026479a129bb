#pragma once
// A fixed-seed mutation loop for the fuzz programs built with gcc (no libFuzzer there): each
// program mutates a few valid seed files again and again and feeds them to a parser of outside
// input. The same seed gives the same inputs, so a finding can be replayed.
//   <program> [--seconds N] [--seed S]

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace fixtally::fuzz {

struct Options {
    double seconds = 180;
    std::uint64_t seed = 1;
};

inline Options parse_options(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            options.seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            options.seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    return options;
}

// Byte-level mutations of the kinds that break parsers: flipped bits, interesting values over
// lengths and offsets, cut, repeated and dropped chunks, splices of another seed.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(random_() % n); }

    std::string mutate(std::string data, const std::vector<std::string>& others = {})
    {
        const std::size_t rounds = 1 + below(8);
        for (std::size_t round = 0; round < rounds; ++round) {
            if (data.empty()) {
                data.push_back(char(random_()));
                continue;
            }
            const std::size_t at = below(data.size());
            switch (below(9)) {
                case 0:
                    data[at] = char(data[at] ^ (1 << below(8)));
                    break;
                case 1:
                    data[at] = char(random_());
                    break;
                case 2: {
                    static const std::uint32_t values[] = {
                        0,      1,      0x7F,       0x80,       0xFF,       0x7FFF,
                        0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFE};
                    const std::uint32_t value = values[below(std::size(values))];
                    for (std::size_t i = 0; i < 4 && at + i < data.size(); ++i)
                        data[at + i] = char((value >> (8 * i)) & 0xFF);
                    break;
                }
                case 3:
                    data.resize(at);
                    break;
                case 4:
                    data.erase(at, 1 + below(std::min<std::size_t>(64, data.size() - at)));
                    break;
                case 5: {
                    const std::string chunk = data.substr(at, 1 + below(64));
                    data.insert(below(data.size() + 1), chunk);
                    break;
                }
                case 6: {
                    const std::string chunk = data.substr(at, 1 + below(16));
                    std::string repeated;
                    for (std::size_t i = 1 + below(200); i > 0; --i) repeated += chunk;
                    data.insert(at, repeated);
                    break;
                }
                case 7:
                    if (!others.empty()) {
                        const std::string& other = others[below(others.size())];
                        const std::size_t from = below(other.size());
                        data.replace(at, below(64), other.substr(from, 1 + below(64)));
                    }
                    break;
                default:
                    data.insert(at, 1, char(random_()));
                    break;
            }
        }
        return data;
    }

private:
    std::mt19937_64 random_;
};

// Calls `one` with a counter until the time is up; returns the number of runs.
template <typename One>
std::uint64_t run_for(const Options& options, One&& one)
{
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(options.seconds));
    std::uint64_t runs = 0;
    while (std::chrono::steady_clock::now() < end) one(runs++);
    return runs;
}

}  // namespace fixtally::fuzz
