#include "engine/core/shared_state.h"

namespace {
// The sections exist from start-up on, so engine code never meets a null one.
QMutex cache_section_mutex;
QMutex thumb_section_mutex;
}

QMutex* cache_section = &cache_section_mutex;
QMutex* thumb_section = &thumb_section_mutex;

std::atomic<int> color_depth{32};
std::atomic<int> total_file_count{0};
std::atomic<int> checked_file_count{0};
std::atomic<int> hidden_file_count{0};

std::atomic<bool> ask_sizes{false};
std::atomic<bool> render_thumbnails{true};
std::atomic<bool> hide_failed_thumbnails{true};
std::atomic<bool> test_mode{false};
