// Mounts a file system at a folder that answers the kernel's greeting and nothing after it, as
// a network share whose server has gone away does: every look at the folder (its size, its
// entries) waits until this program ends. It speaks the kernel's FUSE protocol itself, so it
// needs no FUSE library, but it needs root.
//
//     hung_mount FOLDER READY_FILE
//
// Touches READY_FILE once the mount stands. On SIGTERM it detaches the mount and ends, and the
// waiting calls fail.
#include <linux/fuse.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopping = 0;

void replyToInit(int fd, const fuse_in_header& header, const fuse_init_in& init) {
    struct {
        fuse_out_header header;
        fuse_init_out init;
    } reply{};
    reply.header.len = sizeof reply;
    reply.header.unique = header.unique;
    reply.init.major = FUSE_KERNEL_VERSION;
    reply.init.minor = std::min<uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
    reply.init.max_readahead = init.max_readahead;
    reply.init.max_write = 4096;
    (void)!::write(fd, &reply, sizeof reply);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hung_mount FOLDER READY_FILE\n");
        return 2;
    }
    const char* folder = argv[1];
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        std::perror("hung_mount: /dev/fuse");
        return 1;
    }
    const std::string options =
        "fd=" + std::to_string(fd) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    // Named as a network share is, so that whoever lists the mounted file systems takes it for
    // one.
    if (::mount("//server/share", folder, "fuse.hung", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
        std::perror("hung_mount: mount");
        return 1;
    }
    struct sigaction stop {};
    stop.sa_handler = [](int) {
        stopping = 1;
    };
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);

    bool ready = false;
    std::vector<char> buffer((1 << 20) + 4096);
    while (stopping == 0) {
        pollfd request{fd, POLLIN, 0};
        if (::poll(&request, 1, 100) <= 0) {
            continue;
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            continue;
        }
        fuse_in_header header;
        std::memcpy(&header, buffer.data(), sizeof header);
        if (header.opcode == FUSE_INIT) {
            fuse_init_in init;
            std::memcpy(&init, buffer.data() + sizeof header, sizeof init);
            replyToInit(fd, header, init);
            if (!ready) {
                if (std::FILE* file = std::fopen(argv[2], "w")) {
                    std::fclose(file);
                }
                ready = true;
            }
        }
        // Every other request stays unanswered.
    }
    ::umount2(folder, MNT_DETACH);
    ::close(fd); // what still waits fails now
    return 0;
}
