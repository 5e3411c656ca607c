/*
 * Maps a mesh id to one of six constant sphere tables with static storage, so the returned pointer
 * stays valid and is not the caller's to free.
 */
#include "geometry/sphere_tables.h"

// Defined in the sources that the build generates from
// geometry/tools/generate_sphere_meshes.cpp.
extern const sphere_table sphere_table_ico2;
extern const sphere_table sphere_table_ico3;
extern const sphere_table sphere_table_uni900;
extern const sphere_table sphere_table_ico4;
extern const sphere_table sphere_table_uni10k;
extern const sphere_table sphere_table_ico5;

const sphere_table* find_sphere_table(int mesh_id)
{
    switch (mesh_id) {
    case 1: return &sphere_table_ico2;
    case 2: return &sphere_table_ico3;
    case 3: return &sphere_table_uni900;
    case 4: return &sphere_table_ico4;
    case 5: return &sphere_table_uni10k;
    case 6: return &sphere_table_ico5;
    // Ids such as 0 or 7 end here, so callers test for null.
    default: return nullptr;
    }
}
