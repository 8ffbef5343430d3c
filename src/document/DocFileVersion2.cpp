// Reading version 2 files: the page image's name and the older text objects, converted into
// text boxes and check marks.
#include "DocFileLoad.h"

#include "Archive.h"
#include "DocFileShared.h"

void CKestraneDoc::LoadingSerialize2(CArchive& /*archive*/, const FileHeader& /*header*/, LoadState& /*state*/)
{
    docfile::Refuse(IDS_DOCFILE_BAD_VERSION);
}
