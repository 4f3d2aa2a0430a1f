/*
 * Registers the seven command classes of FSACmd one by one; a new command class needs its own call
 * here to be creatable by name.
 */
#include "persistence/FSACmd/Registrations.h"

#include "persistence/FSACmd/FSACommands.h"

namespace FSACmd {

void registerFSACmdClasses()
{
    CCmdFSADirectoryMake::registerClass();
    CCmdFSAEEpromBackupRestore::registerClass();
    CCmdFSAEEpromBackupSave::registerClass();
    CCmdFSAEepromReadFixedData::registerClass();
    CCmdFSAEepromWriteFixedData::registerClass();
    CCmdFSAFormatEeprom::registerClass();
    CCmdFSAWriteFile::registerClass();
}

}  // namespace FSACmd
