#pragma once
// The interface of a renderable show object; the frame loop calls entry 0 of effectTable.

struct Pbuffer;
struct RenderContext;
struct FrameInput;

class Effect {
public:
    virtual void setTime(const double& t) = 0;
    virtual void render(double& dt, Pbuffer& target, RenderContext& ctx, FrameInput& input) = 0;
    virtual void reserved1() = 0;
    virtual void init(RenderContext& ctx) = 0;
    virtual void reserved2() = 0;

protected:
    ~Effect() = default;  // never deleted through the interface
};

inline constexpr int kEffectTableSize = 16;
extern Effect* effectTable[kEffectTableSize];
