#pragma once
// Checks that the readers of both design forms (Bookshelf and .gr) make
// alike: an unsigned number read whole from its token, and the track total
// of one direction, which must fit a 16-bit capacity. Each hands its
// message to the reader's own fail, which names the file and line and ends
// the run.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string quoted(std::string_view name);

template <typename Fail>
uint64_t unsignedToken(std::string_view token, const char* what, uint64_t most, Fail&& fail) {
    uint64_t value = 0;
    const char* last = token.data() + token.size();
    const auto result = std::from_chars(token.data(), last, value);
    if (result.ptr != last || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range))
        fail(std::string("expected ") + what + " (an unsigned integer) but got " + quoted(token));
    if (result.ec == std::errc::result_out_of_range || value > most)
        fail(std::string(what) + " " + quoted(token) + " is out of range (at most " +
             std::to_string(most) + ")");
    return value;
}

// The tracks of one direction summed over the layers, each layer's
// capacity divided by its wire pitch (minimum width plus spacing).
template <typename Cap, typename Fail>
void checkTrackSum(const std::vector<Cap>& caps, const std::vector<Cap>& widths,
                   const std::vector<Cap>& spacings, const char* direction, uint64_t most,
                   Fail&& fail) {
    uint64_t tracks = 0;
    for (size_t z = 0; z < caps.size(); ++z) {
        if (caps[z] == 0) continue;
        const uint32_t pitch = uint32_t(widths[z]) + spacings[z];
        if (pitch == 0)
            fail("layer " + std::to_string(z + 1) + " has " + direction +
                 " capacity but its minimum wire width plus spacing is 0");
        tracks += caps[z] / pitch;
    }
    if (tracks > most)
        fail(std::string("the ") + direction + " capacities add up to " + std::to_string(tracks) +
             " tracks, more than " + std::to_string(most));
}
