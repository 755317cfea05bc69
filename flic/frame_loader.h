#pragma once
// Reading frame records one after the other, each body into a block of its own.
#include <cstdint>

#include "base/result_code.h"
#include "devices/huge_block.h"
#include "devices/playback_devices.h"
#include "flic/flic_source.h"
#include "flic/frame_header.h"

// Reads the next frame record at the file's position: its header into *header and, when the
// record has a body, the body into a new block (*block stays empty otherwise). The caller frees
// the block. 0, RESULT_BAD_FRAME, RESULT_NO_MEMORY or RESULT_READ_FAILED; on a failure no block
// is held. A body cut short by the end of the file reads as zeros.
ResultCode read_frame_record(const FlicReader& reader, FrameHeader* header, HugeBlock* block,
                             uint32_t* body_bytes);

// Reads the next frame record and, when `decode` is nonzero, draws its chunks onto the bundle's
// display. Only the display of the bundle is used.
ResultCode load_next_frame(const FlicReader& reader, PlaybackDevices& devices, uint8_t decode);
