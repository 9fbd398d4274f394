/*
 * Takes a screenshot through wlr-screencopy and keeps the pixels only for the length of the call.
 * The constructor connects and binds the globals it needs in one roundtrip; shoot() then requests
 * a frame per output and dispatches events until each one is ready or failed. The frame callbacks
 * drive the work: the buffer offer allocates shared memory, a copy request follows, and the
 * outcome lands in flags that shoot() polls. shoot() uses the manager unchecked, so offered() must
 * be true first.
 */
#include "bench/screencopy_shot.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// One output's copy: its buffer made when the compositor names the format, as grim does.
struct Copy {
    wl_shm* shm = nullptr;
    wl_buffer* buffer = nullptr;
    // MAP_FAILED, not null, marks "no mapping", so the destructor unmaps only what mmap really
    // returned.
    void* data = MAP_FAILED;
    size_t size = 0;
    uint32_t version = 0;
    bool ready = false;
    bool failed = false;

    Copy() = default;
    // The frame listener holds a raw pointer to this object, and the destructor frees the buffer
    // and mapping, so a copy would release them twice.
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy() {
        if (buffer != nullptr) {
            wl_buffer_destroy(buffer);
        }
        if (data != MAP_FAILED) {
            munmap(data, size);
        }
    }

    bool make(uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
        // Widened before multiplying so the product is not cut to 32 bits: a stride of 7680 and a
        // height of 1080 give 8294400 bytes.
        size = size_t(stride) * height;
        const int fd = memfd_create("screencopy-shot", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
            if (fd >= 0) {
                close(fd);
            }
            return false;
        }
        data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height),
                                           int32_t(stride), format);
        // The buffer keeps the pool's memory alive, and the mapping outlives the descriptor, so
        // both handles can go at once.
        wl_shm_pool_destroy(pool);
        close(fd);
        return data != MAP_FAILED;
    }
};

void onBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width,
              uint32_t height, uint32_t stride) {
    auto* copy = static_cast<Copy*>(data);
    if (copy->buffer != nullptr) {
        return; // the first offer, as grim takes it
    }
    if (!copy->make(format, width, height, stride)) {
        // Marking failure here lets shoot() stop waiting, since no copy is requested and no ready
        // event would come.
        copy->failed = true;
    } else if (copy->version < 3) {
        // Before version 3 there is no buffer_done event, so the copy is requested straight from
        // the offer; from version 3 on, onBufferDone does it.
        zwlr_screencopy_frame_v1_copy(frame, copy->buffer);
    }
}

void onBufferDone(void* data, zwlr_screencopy_frame_v1* frame) {
    auto* copy = static_cast<Copy*>(data);
    if (copy->buffer == nullptr) {
        // All offers are in and none gave a shared memory buffer, so this output cannot finish.
        copy->failed = true;
    } else if (!copy->failed) {
        // The failed check matters because make() can leave a buffer set even when its mmap
        // failed.
        zwlr_screencopy_frame_v1_copy(frame, copy->buffer);
    }
}

void onFlags(void*, zwlr_screencopy_frame_v1*, uint32_t) {}
void onReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<Copy*>(data)->ready = true;
}
void onFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Copy*>(data)->failed = true;
}
void onDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void onDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}

// Entries are positional and must follow the protocol's event order, with buffer_done last.
const zwlr_screencopy_frame_v1_listener kFrameListener{onBuffer, onFlags,  onReady,     onFailed,
                                                       onDamage, onDmabuf, onBufferDone};

} // namespace

struct ScreencopyShot::State {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    std::vector<wl_output*> outputs;
};

namespace {

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
    auto* state = static_cast<ScreencopyShot::State*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        state->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        // Capped at 3, the highest version whose events kFrameListener handles; an older
        // compositor's lower version is kept.
        state->manager = static_cast<zwlr_screencopy_manager_v1*>(wl_registry_bind(
            registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3u)));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        state->outputs.push_back(
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
    }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

} // namespace

ScreencopyShot::ScreencopyShot()
    : state_(std::make_unique<State>()) {
    state_->display = wl_display_connect(nullptr);
    if (state_->display == nullptr) {
        // The other members stay null, so offered() returns false and the destructor skips them.
        return;
    }
    state_->registry = wl_display_get_registry(state_->display);
    wl_registry_add_listener(state_->registry, &kRegistryListener, state_.get());
    // Waits until the compositor has announced its globals, so onGlobal has filled the state
    // before offered() is asked.
    wl_display_roundtrip(state_->display);
}

ScreencopyShot::~ScreencopyShot() {
    for (wl_output* output : state_->outputs) {
        wl_output_destroy(output);
    }
    if (state_->manager != nullptr) {
        zwlr_screencopy_manager_v1_destroy(state_->manager);
    }
    if (state_->shm != nullptr) {
        wl_shm_destroy(state_->shm);
    }
    if (state_->registry != nullptr) {
        wl_registry_destroy(state_->registry);
    }
    if (state_->display != nullptr) {
        wl_display_disconnect(state_->display);
    }
}

bool ScreencopyShot::offered() const {
    return state_->shm != nullptr && state_->manager != nullptr && !state_->outputs.empty();
}

bool ScreencopyShot::shoot() {
    // Sized once and never grown, because each listener keeps the address of its element.
    std::vector<Copy> copies(state_->outputs.size());
    std::vector<zwlr_screencopy_frame_v1*> frames;
    for (size_t i = 0; i < copies.size(); ++i) {
        zwlr_screencopy_frame_v1* frame =
            zwlr_screencopy_manager_v1_capture_output(state_->manager, 0, state_->outputs[i]);
        copies[i].shm = state_->shm;
        copies[i].version = zwlr_screencopy_frame_v1_get_version(frame);
        zwlr_screencopy_frame_v1_add_listener(frame, &kFrameListener, &copies[i]);
        frames.push_back(frame);
    }
    // A failed output counts as settled, so one failure does not leave the loop waiting forever.
    const auto settled = [&] {
        return std::all_of(copies.begin(), copies.end(),
                           [](const Copy& c) { return c.ready || c.failed; });
    };
    bool connected = true;
    while (connected && !settled()) {
        // Blocks for events and runs the callbacks on this thread, so the flags need no locking; a
        // negative result means the connection is lost.
        connected = wl_display_dispatch(state_->display) >= 0;
    }
    // Frames go before the copies they point to, which are destroyed on return.
    for (zwlr_screencopy_frame_v1* frame : frames) {
        zwlr_screencopy_frame_v1_destroy(frame);
    }
    return connected &&
           std::all_of(copies.begin(), copies.end(), [](const Copy& c) { return c.ready; });
}
