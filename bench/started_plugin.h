// The plug-in a bench measures, loaded into the development host and
// started as the runtime starts it.
#ifndef TAVORA_BENCH_STARTED_PLUGIN_H
#define TAVORA_BENCH_STARTED_PLUGIN_H

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/host.h"

namespace tavbench {

// Ends the bench with status 2 when the library cannot be loaded. The
// library stays loaded while the result lives: what it registered points into it.
inline std::unique_ptr<tavhost::Plugin> StartedPlugin(const std::string& path) {
    std::string error;
    std::unique_ptr<tavhost::Plugin> plugin = tavhost::Plugin::Load(path, &error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    plugin->Start();
    return plugin;
}

}  // namespace tavbench

#endif
