// SPDX-License-Identifier: MIT
// The loader: opens a module's shared library, finds its module data record,
// checks the version record, runs the setup function, and keeps the
// extension modules and symbol lists that setup functions register.
#include <dlfcn.h>

#include <cstdarg>
#include <cstring>

#include "state.h"

namespace x15host {
namespace {

struct Loaded {
    void* handle;
    XF86ModuleData* data;
    pointer setupResult;
};

struct Loader {
    std::vector<Loaded> modules;
    std::vector<ExtensionModule> extensions;
    std::vector<std::string> symbols;
};

Loader& loader() {
    static Loader l;
    return l;
}

// "…/libravixclone.so" names the module "ravixclone"; a driver's "_drv" goes too.
std::string moduleName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    if (name.compare(0, 3, "lib") == 0) name.erase(0, 3);
    const std::string drv = "_drv";
    if (name.size() > drv.size() && name.compare(name.size() - drv.size(), drv.size(), drv) == 0)
        name.erase(name.size() - drv.size());
    return name;
}

// What makes the server refuse the version record, "" when it is acceptable.
std::string versionProblem(const XF86ModuleVersionInfo* v, const std::string& name) {
    if (!v) return "no version record";
    if (!v->modname || name != v->modname) return "module name is not \"" + name + "\"";
    if (v->_modinfo1_ != MODINFOSTRING1 || v->_modinfo2_ != MODINFOSTRING2) return "bad module info words";
    if (!v->abiclass || strcmp(v->abiclass, ABI_CLASS_EXTENSION) != 0) return "ABI class is not an extension's";
    if ((v->abiversion >> 16) != (ABI_EXTENSION_VERSION >> 16)) return "ABI major version mismatch";
    return "";
}

LoadResult refuse(LoadResult r, const std::string& path, const std::string& why) {
    xf86Msg(X_ERROR, "host: module %s refused: %s\n", path.c_str(), why.c_str());
    if (r.handle) dlclose(r.handle);
    r.ok = false;
    r.error = why;
    r.handle = nullptr;
    r.data = nullptr;
    return r;
}

}  // namespace

LoadResult loadModule(const std::string& path) {
    LoadResult r;
    const std::string name = moduleName(path);
    // As the server's loader: data symbols resolve now, functions at their
    // first call, and the module's symbols are visible to later modules.
    r.handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (!r.handle) {
        const char* why = dlerror();
        return refuse(r, path, why ? why : "cannot open");
    }
    r.data = static_cast<XF86ModuleData*>(dlsym(r.handle, (name + "ModuleData").c_str()));
    if (!r.data) return refuse(r, path, "no " + name + "ModuleData");
    const std::string problem = versionProblem(r.data->vers, name);
    if (!problem.empty()) return refuse(r, path, problem);
    const XF86ModuleVersionInfo* v = r.data->vers;
    xf86Msg(X_INFO, "host: module %s: vendor \"%s\", version %d.%d.%d\n", name.c_str(), v->vendor ? v->vendor : "",
            v->majorversion, v->minorversion, v->patchlevel);

    pointer setupResult = nullptr;
    if (r.data->setup) {
        setupResult = r.data->setup(r.handle, nullptr, &r.errmaj, &r.errmin);
        if (!setupResult) return refuse(r, path, "setup failed, error " + std::to_string(r.errmaj));
    }
    loader().modules.push_back({r.handle, r.data, setupResult});
    r.ok = true;
    return r;
}

const std::vector<std::string>& referencedSymbols() { return loader().symbols; }
const std::vector<ExtensionModule>& extensionModules() { return loader().extensions; }

void initExtensions() {
    const std::vector<ExtensionModule> list = loader().extensions;
    for (const ExtensionModule& e : list)
        if (e.initFunc && !(e.disablePtr && *e.disablePtr)) e.initFunc();
}

// Modules are unloaded last, in reverse order, each after its teardown.
void resetLoader() {
    Loader& l = loader();
    l.extensions.clear();
    l.symbols.clear();
    for (auto it = l.modules.rbegin(); it != l.modules.rend(); ++it) {
        if (it->data->teardown) it->data->teardown(it->setupResult);
        dlclose(it->handle);
    }
    l.modules.clear();
}

}  // namespace x15host

extern "C" {

void LoadExtension(ExtensionModule* e, Bool builtin) {
    if (!e || !e->name) return;
    if (!builtin) xf86Msg(X_INFO, "host: loading extension %s\n", e->name);
    x15host::loader().extensions.push_back(*e);
    if (e->setupFunc) e->setupFunc();
}

void LoaderRefSymLists(const char** list0, ...) {
    va_list ap;
    va_start(ap, list0);
    for (const char** list = list0; list; list = va_arg(ap, const char**))
        for (const char** s = list; *s; ++s) x15host::loader().symbols.push_back(*s);
    va_end(ap);
}

}  // extern "C"
