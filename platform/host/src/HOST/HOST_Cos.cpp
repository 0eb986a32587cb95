#include "HOST/HOST_Cos.h"

const HOST_Table& HOST_Cos::GetTable() {
    static HOST_Entry entries[HOST_COS_COUNT] = {};
    static HOST_Table table{"Cos", HOST_COS_VERSION, HOST_COS_COUNT, entries};
    return table;
}
