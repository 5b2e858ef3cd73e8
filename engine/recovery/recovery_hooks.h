#pragma once
// What the recovery passes need from the library without knowing it: the
// questions put to the user (card sizes, shifted cluster boundaries) and the
// thumbnailing queue. The recovery thread installs the hooks; without them the
// sizes proposed stand, shifting is not tried and nothing is thumbnailed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class dir_t;

struct recovery_hooks_t {
    // Blocks until the answer is stored (input_size, forced_fattype,
    // cluster_size); a cancel answers with input_size 0.
    std::function<void(std::uint32_t size_units, int fat_type, std::uint32_t cluster_size)> ask_sizes;
    // Blocks until shifting_enabled holds the answer (0 or 1).
    std::function<void()> ask_shifting;
    // Hands a registered file to the thumbnailing queue.
    std::function<void(const dir_t& node)> queue_thumbnail;
    // Drops what the thumbnailing queue holds (the tree it came from is thrown away).
    std::function<void()> drop_thumbnails;
    // Hands a picture the scan read to the thumbnailing queue, with its
    // bytes: its thumbnail is made from them (scan_pictures.h).
    std::function<void(const dir_t& node, std::shared_ptr<std::vector<unsigned char>> bytes)> scanned_picture;
};

void set_recovery_hooks(recovery_hooks_t hooks);
void clear_recovery_hooks();

// Asks for the sizes; afterwards input_size 0 means the run is cancelled.
void ask_sizes_question(std::uint32_t size_units, int fat_type, std::uint32_t cluster_size);
// Asks whether shifted files may be tried; true only for a yes that no stop followed.
bool ask_shifting_question();
// Hands a registered file to the thumbnailing queue, or keeps it while the
// thumbnails are held.
void queue_thumbnail(const dir_t& node);
// Drops what the thumbnailing queue holds, and what is held for it.
void drop_queued_thumbnails();
// While the card streams past for the scan (and the device cache's fill),
// the files registered for thumbnails wait here: their thumbnails would read
// the card beside the scan. Released, they go to the queue in their order.
void hold_thumbnails();
void release_thumbnails();
bool takes_scanned_pictures();
void hand_scanned_picture(const dir_t& node, std::shared_ptr<std::vector<unsigned char>> bytes);
