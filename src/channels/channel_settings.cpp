#include "channels/channel_settings.h"

namespace qmr {

namespace {
ChannelSettings g_settings;
}

void LoadChannelSettings() { g_settings = ChannelSettings{}; }

const ChannelSettings& CurrentChannelSettings() { return g_settings; }

bool HoldingRequested() { return false; }

std::optional<RecordType> TerminatorFor(std::int32_t) { return std::nullopt; }

}  // namespace qmr
