#pragma once

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The screen of an Xvfb started with -fbdir: the file it keeps its framebuffer in (an XWD
// picture, mapped by the server as it draws), mapped here too. What it holds is what the screen
// shows that moment, read with no request to the server and no wait for the server's time.
class FramebufferFile {
public:
    // Throws std::runtime_error where the file cannot be mapped or is no 32-bit screen.
    explicit FramebufferFile(const std::string& path);
    ~FramebufferFile();
    FramebufferFile(const FramebufferFile&) = delete;
    FramebufferFile& operator=(const FramebufferFile&) = delete;

    // The pixels of an area of the screen, row after row, 4 bytes each.
    std::vector<std::uint8_t> pixels(const QRect& area) const;

private:
    const std::uint8_t* mapped_ = nullptr;
    std::size_t size_ = 0;
    std::size_t firstPixel_ = 0;
    std::size_t rowBytes_ = 0;
    QRect screen_;
};
