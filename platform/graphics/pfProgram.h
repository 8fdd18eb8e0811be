#pragma once

#include "platform/graphics/pfProgramBlob.h"
#include "platform/graphics/pfResource.h"

// A vertex or pixel program made from a stored program (pfProgramBlob.h). Programs live in the
// managed pool: they survive a reset.
class pfProgram : public pfResource {
public:
    const pfProgramInfo& info() const { return info_; }
    pfProgramStage stage() const { return info_.stage; }

protected:
    pfProgram(pfDevice& device, pfProgramInfo info);
    void releaseNative() override;

private:
    pfProgramInfo info_;
};

class pfVertexProgram : public pfProgram {
private:
    friend class pfDevice;
    using pfProgram::pfProgram;
};

class pfPixelProgram : public pfProgram {
private:
    friend class pfDevice;
    using pfProgram::pfProgram;
};
