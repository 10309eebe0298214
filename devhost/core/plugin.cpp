// Loading plug-in libraries the way the runtime does: open, find the one entry
// point, hand it the resolver.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "core/host.h"

namespace tavhost {

namespace {

// Copies the library so that the dynamic loader treats it as a new object:
// a second dlopen of the same file would share the first one's state.
bool CopyFile(const std::string& from, std::string* to, std::string* error) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (error) *error = from + ": " + std::strerror(errno);
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavplugin-XXXXXX.so";
    std::vector<char> name;
    int out;
    // The loader knows a library by its path, and a copy's file is removed once
    // mapped, so a later copy could be given that name again and be taken for
    // the first; each name serves once in a process.
    static std::set<std::string> used;
    do {
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        out = mkstemps(name.data(), 3);
        if (out >= 0 && !used.insert(name.data()).second) {
            close(out);
            unlink(name.data());
            out = -2;
        }
    } while (out == -2);
    if (out < 0) {
        if (error) *error = std::string("cannot make a copy of ") + from + ": " + std::strerror(errno);
        close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0 || write(out, buffer, static_cast<size_t>(got)) != got) {
            ok = false;
            break;
        }
    }
    close(in);
    close(out);
    *to = name.data();
    if (!ok) {
        if (error) *error = std::string("cannot copy ") + from;
        unlink(name.data());
    }
    return ok;
}

}  // namespace

std::string PluginName(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.resize(name.size() - 3);
    return name;
}

std::unique_ptr<Plugin> Plugin::Load(const std::string& path, std::string* error, Scope scope) {
    std::unique_ptr<Plugin> plugin(new Plugin);
    plugin->name_ = PluginName(path);
    std::string copyPath;
    if (!CopyFile(path, &copyPath, error)) return nullptr;
    plugin->handle_ = dlopen(copyPath.c_str(), RTLD_NOW | (scope == Scope::Global ? RTLD_GLOBAL : RTLD_LOCAL));
    // Once mapped, the copy is needed no more: removing it now leaves nothing
    // behind when the process crashes or is killed.
    unlink(copyPath.c_str());
    if (!plugin->handle_) {
        if (error) *error = dlerror();
        return nullptr;
    }
    if (!plugin->Symbol("TAVIPluginMain")) {
        if (error) *error = path + " has no TAVIPluginMain";
        return nullptr;
    }
    return plugin;
}

// The runtime never unloads a plug-in, and registered records point into it,
// so the library stays mapped.
Plugin::~Plugin() = default;

int32_t Plugin::Start() {
    using Entry = int32_t (*)(TAVIresolver);
    auto entry = reinterpret_cast<Entry>(Symbol("TAVIPluginMain"));
    Host& host = Host::Instance();
    host.BeginPlugin(name_);
    int32_t result = entry ? entry(&Host::Resolve) : 0;
    host.EndPlugin();
    return result;
}

void* Plugin::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace tavhost
