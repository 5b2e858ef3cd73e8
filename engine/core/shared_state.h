#pragma once
// State that the engine, the library object and the interface share: the
// engine's two shared sections, the screen depth for thumbnails, the file
// counts of the recovered tree and the recovery options the passes read.
// Counters and flags are atomic: workers and the interface thread both touch
// them.

#include <QMutex>

#include <atomic>

// The device-read section: buffered device reads, the read-ahead window and
// the cache.
extern QMutex* cache_section;
// The thumbnail section: rendering of thumbnails.
extern QMutex* thumb_section;

extern std::atomic<int> color_depth;
extern std::atomic<int> total_file_count;
extern std::atomic<int> checked_file_count;
// Pictures hidden because their thumbnail failed ("Hide failed
// thumbnails"): counted out of total_file_count, and here instead.
extern std::atomic<int> hidden_file_count;

extern std::atomic<bool> ask_sizes;
extern std::atomic<bool> render_thumbnails;
extern std::atomic<bool> hide_failed_thumbnails;
// Test mode of the recovery (logs beside the card image, retries of empty files).
extern std::atomic<bool> test_mode;
