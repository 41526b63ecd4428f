/* Counting stubs of the GL call counter (see gl_call_counter.h), x86-64 System V, Linux.

   glcount_direct: one exported function per name of GLCOUNT_DIRECT_FUNCTIONS. The executable
   exports them (it links with --export-dynamic), so a module it dlopens binds its libGL imports
   to them. Each adds one to its counter and jumps on to the real entry point that
   gl_call_counter.cpp resolved from libGL at start-up; arguments pass through untouched.

   glcount_pool: GLCOUNT_POOL_SIZE anonymous stubs of the same shape, GLCOUNT_POOL_STRIDE bytes
   apart, handed out by the interposed glXGetProcAddress(ARB) for entry points loaded at run time. */
#include "host/gl_call_counter_names.h"

    .text
    .globl glcount_direct_begin
    .hidden glcount_direct_begin
    .p2align 4
glcount_direct_begin:

    .set glcount_index, 0
    .macro GLCOUNT_STUB name
    .globl \name
    .type \name, @function
    .p2align 4
\name:
    lock incq glcount_direct_counts+8*glcount_index(%rip)
    jmp *glcount_direct_targets+8*glcount_index(%rip)
    .size \name, .-\name
    .set glcount_index, glcount_index+1
    .endm

#define GLCOUNT_EMIT(name) GLCOUNT_STUB name ;
    GLCOUNT_DIRECT_FUNCTIONS(GLCOUNT_EMIT)
    .p2align 4
    .globl glcount_direct_end
    .hidden glcount_direct_end
glcount_direct_end:

    .text
    .globl glcount_pool_begin
    .hidden glcount_pool_begin
    .p2align 4
glcount_pool_begin:
    .set glcount_slot, 0
    .rept GLCOUNT_POOL_SIZE
    .p2align 4
    lock incq glcount_pool_counts+8*glcount_slot(%rip)
    jmp *glcount_pool_targets+8*glcount_slot(%rip)
    .set glcount_slot, glcount_slot+1
    .endr
    .p2align 4
    .globl glcount_pool_end
    .hidden glcount_pool_end
glcount_pool_end:

    .bss
    .p2align 6
    .globl glcount_direct_counts
    .hidden glcount_direct_counts
glcount_direct_counts:
    .zero 8*glcount_index
    .globl glcount_direct_targets
    .hidden glcount_direct_targets
glcount_direct_targets:
    .zero 8*glcount_index
    .globl glcount_pool_counts
    .hidden glcount_pool_counts
glcount_pool_counts:
    .zero 8*GLCOUNT_POOL_SIZE
    .globl glcount_pool_targets
    .hidden glcount_pool_targets
glcount_pool_targets:
    .zero 8*GLCOUNT_POOL_SIZE

    .section .note.GNU-stack,"",@progbits
