#include "persistence/FSAI/IWriter.h"

namespace FSAI {

IWriter::~IWriter() = default;

}  // namespace FSAI
