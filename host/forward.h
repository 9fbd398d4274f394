#pragma once

// The host classes that windows hold by reference or pointer, declared for their headers.
namespace host {
class FormGeometry;
class HeldImage;
class Platform;
class Screen;
} // namespace host
