#include "auth/LocalDbProvider.h"
