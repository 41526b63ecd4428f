/*
 * Drains an instance's pending events through code 46 in batches and folds repeats of one
 * parameter into a single record.
 */
#include "host/parameter_events.h"

namespace host {

const std::vector<FFParameterEvent>& ParameterEventPoller::poll(PluginModule& plugin, void* instance) {
    events_.clear();
    for (int round = 0; round < kRounds; ++round) {
        // numEvents goes in as the array's capacity and comes back as the module's count.
        FFParameterEvents record{kBatch, batch_.data()};
        if (plugin.parameterEvents(instance, &record) != FF_SUCCESS) break;
        // A count above the array is the module's fault; only what fits was written.
        const uint32_t written = record.numEvents < kBatch ? record.numEvents : kBatch;
        for (uint32_t i = 0; i < written; ++i) {
            bool merged = false;
            for (FFParameterEvent& known : events_)
                if (known.ParameterNumber == batch_[i].ParameterNumber) {
                    known.eventFlags |= batch_[i].eventFlags;
                    merged = true;
                }
            if (!merged) events_.push_back(batch_[i]);
        }
        // A full batch may mean more are waiting: 70 events come as 64, then 6.
        if (written < kBatch) break;
    }
    return events_;
}

}  // namespace host
