#pragma once
// The character shader parameters of a whole 3D assembly set back to their resting values before
// it is shown: every object's active draw object, in the assembly's order.

namespace Kesto::BrimCpu {
class Brim3DA;
} // namespace Kesto::BrimCpu
class RenderPipeLine;

// Nothing without a pipeline or an assembly; objects without a draw object are skipped.
void resetAssemblyShaderParams(RenderPipeLine* pipeline, Kesto::BrimCpu::Brim3DA* assembly);
