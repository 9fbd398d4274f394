#pragma once

namespace host {

// The system beep.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

class QtBeeper : public Beeper {
public:
    void beep() override;
};

} // namespace host
