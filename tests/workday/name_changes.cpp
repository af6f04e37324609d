/*
 * Stands in for the program's rename, link, linkat and unlink: each one first passes the path that
 * takes or loses a name to every hook added, then hands the call on to the next definition of that
 * function found through dlsym(RTLD_NEXT). Hooks sit in shared atomic slots, and removeNow reaches
 * the system's unlink without passing any hook.
 */
#include "name_changes.h"

#include <array>
#include <atomic>
#include <dlfcn.h>

namespace {

using corvalis::test::names::Change;
using corvalis::test::names::Hook;

// A null slot is empty, and changing() skips it.
std::array<std::atomic<Hook>, 4> hooks{};

void changing(const char* path, Change change)
{
    for (const auto& hook : hooks)
        if (const Hook h = hook.load())
            h(path, change);
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    // Looked up once, on the first call.
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    changing(to, Change::Rename);
    return next(from, to);
}

extern "C" int link(const char* from, const char* to)
{
    static const auto next = real<int (*)(const char*, const char*)>("link");
    changing(to, Change::Link);
    return next(from, to);
}

// A file written unnamed takes its name by a link.
extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    changing(to, Change::Link);
    return next(fromDir, from, toDir, to, flags);
}

extern "C" int unlink(const char* path)
{
    changing(path, Change::Remove);
    return corvalis::test::names::removeNow(path);
}

namespace corvalis::test::names {

void addHook(Hook hook)
{
    for (auto& slot : hooks) {
        Hook empty = nullptr;
        // Only a null slot takes the hook, so two hooks added at once never share a slot; with all
        // four full, the hook is not kept.
        if (slot.compare_exchange_strong(empty, hook))
            return;
    }
}

int removeNow(const char* path)
{
    static const auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

} // namespace corvalis::test::names
