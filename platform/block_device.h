#pragma once
#include <QtGlobal>

// True when the descriptor is a block device node.
bool is_block_device(int fd);
// The byte size of a block device (BLKGETSIZE64); -1 when the descriptor is
// no block device or the kernel will not say.
qint64 block_device_size(int fd);
