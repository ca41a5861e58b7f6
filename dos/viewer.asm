; The viewer for the PC: the real-mode DOS program in front of the document in every image.
;
; Assembled with `nasm -f bin` into one flat block that covers image addresses 0x100 to
; 0x1767, the part of the image in front of the text. The regions with fixed addresses land
; at them (a TIMES that would have to go back stops the build); the banner, the header
; buffer and the three counts stay zero here and are filled in by viewer-pack for each
; document. Code, data and stack share the one segment of the program prefix: CS = DS =
; ES = SS from start to exit.

cpu 8086
bits 16
org 0x100

TextBase        equ 0x1768
GuardViews      equ 196            ; views the guard remembers (see main_loop.asm)
GuardLimit      equ 512             ; full redraws since the last key before every drawing is held
StackBytes      equ 512

; Pads with zero bytes up to image address %1; fails the build when the code already passed it.
%macro fixedAt 1
        times (%1) - 0x100 - ($ - $$) db 0
%endmacro

; ---- 0x0100: the entry stub, 14 bytes ----
; The executable header starts the stack at StackTop too: DOS pushes the entry address there,
; inside the stack, not on the end of the line table at the top of the segment.
entry:
        jmp startUp                 ; checks the memory block before it sets the stack
        fixedAt 0x010E

; ---- 0x010E: the banner, written by viewer-pack ----
        fixedAt 0x0293

; ---- 0x0293 and 0x02B6: the two messages ----
pressAnyKey:
        db 13, 10, "Press any key to continue.......$"
        fixedAt 0x02B6
wrongVideoMode:
        db 7, "Wrong video mode, cannot display text", 13, 10, "$"
        fixedAt 0x02DF

; ---- 0x02DF: code ----
%include "main_loop.asm"
%include "screen.asm"
%include "render.asm"
%include "locate.asm"
%include "field_editor.asm"
%include "output.asm"
codeEnd:

; The guard's views: the top lines here, their column offsets in storage.asm. No view is read
; before one is written, so the ring starts as the code that runs once at program start, which
; the first drawing overwrites; T borrows it as scratch too (output.asm).
viewTops:
%include "start.asm"
%if $ - viewTops > 2 * GuardViews
 %error "the start-up code is longer than the guard's ring"
%endif
        fixedAt 0x1095
%if $ - viewTops < 2 * GuardViews
 %error "the code runs into the guard's ring"
%endif

; ---- 0x1095: headerBuffer, 81 bytes, per document ----
headerBuffer:
        times 81 db 0
        fixedAt 0x10E6

; ---- 0x10E6: data with initial values ----
%include "data.asm"
dataEnd:
        fixedAt 0x11D7

; ---- 0x11D7: the three counts, per document ----
textLength:         dw 0
lineCount:          dw 0
lineTableAddress:   dw 0

; ---- 0x11DD: working storage that starts zero, the guard's views, then the stack ----
%include "storage.asm"
%include "comspec.asm"
%include "own_file.asm"
storageEnd:
        fixedAt TextBase - StackBytes
stackBottom:
        fixedAt TextBase
StackTop        equ TextBase        ; inside the memory block kept while a command runs
