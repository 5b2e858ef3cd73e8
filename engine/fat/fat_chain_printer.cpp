/*
 * Builds a diagnostic text of a FAT chain. print_fat_chain writes the predecessor of `first` in
 * copy 0, then follows both copies in step and gathers consecutive clusters into fatchunk_t runs,
 * which print_fatchunk turns into text. Text is added to a string only in whole pieces that fit in
 * size - 1 characters, and the result is copied into `buf` at the end.
 */
#include "engine/fat/fat_chain_printer.h"

#include "engine/fat/fat_tables.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/volume_state.h"

#include <cstdio>
#include <string>

namespace {

std::string pair_text(std::int32_t a, std::int32_t b)
{
    // Gives "7" when both copies agree and "7/9" when they differ.
    return a == b ? std::to_string(a) : std::to_string(a) + "/" + std::to_string(b);
}

// Appends `text` when it fits whole; false when it does not.
bool append(std::string& out, const std::string& text, int size)
{
    // One character is kept for the terminator, and a piece that does not fit whole is not added
    // at all.
    if (static_cast<int>(out.size() + text.size()) > size - 1)
        return false;
    out += text;
    return true;
}

} // namespace

int print_fatchunk(const fatchunk_t& chunk, char* buf, int size)
{
    if (!buf || size <= 0)
        return 0;
    std::string text = " " + pair_text(chunk.first[0], chunk.first[1]);
    if (chunk.last[0] != chunk.first[0] || chunk.last[1] != chunk.first[1])
        text += ".." + pair_text(chunk.last[0], chunk.last[1]);
    const int written = std::snprintf(buf, static_cast<std::size_t>(size), "%s", text.c_str());
    // snprintf returns the length it would have written, so it is clamped to what fits.
    return written < 0 ? 0 : std::min(written, size - 1);
}

char* print_fat_chain(int first, int limit, char* buf, int size, bool single)
{
    if (!buf || size <= 0)
        return buf;
    std::string out;
    const int before = fat_prev(first, 0);
    if (is_chain_cluster(before)) {
        std::string head = "P:" + std::to_string(before);
        const int count = fat_prev_count(first, 0);
        if (count >= 2)
            head += "(" + std::to_string(count) + ")";
        append(out, head + " // ", size);
    }

    fatchunk_t run;
    chain_marks& marks = chain_marks::begin(max_cluster);
    std::int32_t c0 = first;
    std::int32_t c1 = first;
    bool full = false;
    // A run that does not fit sets `full`, which ends the loop.
    const auto flush = [&]() {
        if (!run.used)
            return;
        char text[64];
        print_fatchunk(run, text, sizeof text);
        full = !append(out, text, size);
        run.used = 0;
    };
    for (int count = 0; count < limit && is_chain_cluster(c0) && !full; ++count) {
        // Loops are detected on copy 0's clusters only.
        if (marks.test_and_mark(c0)) {
            flush();
            if (!full)
                append(out, " circle", size);
            break;
        }
        // A run goes on while each copy steps by one. With copy 0 at 10, 11, 12 and copy 1 at 10,
        // 11, 40, the text is " 10..11 12/40".
        const bool continues = run.used && c0 == run.last[0] + 1 && (single || c1 == run.last[1] + 1);
        if (!continues) {
            flush();
            run.used = 1;
            run.first[0] = c0;
            run.first[1] = single ? c0 : c1;
        }
        run.last[0] = c0;
        run.last[1] = single ? c0 : c1;
        c0 = fat_next(c0, 0);
        // In single mode copy 1 mirrors copy 0, so only one column is printed.
        c1 = single ? c0 : fat_next(c1, 1);
    }
    flush();
    std::snprintf(buf, static_cast<std::size_t>(size), "%s", out.c_str());
    return buf;
}
