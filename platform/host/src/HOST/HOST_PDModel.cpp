#include "HOST/HOST_PDModel.h"

const HOST_Table& HOST_PDModel::GetTable() {
    static HOST_Entry entries[HOST_PDMODEL_COUNT] = {};
    static HOST_Table table{"PDModel", HOST_PDMODEL_VERSION, HOST_PDMODEL_COUNT, entries};
    return table;
}
