; testdriver: runs a DOS program on scripted keys and records the screen at each key read.
;
; Usage: TESTDRV PROGRAM KEYS RECORDS
;
; KEYS (made by dos_side keys): "VKEY", the video mode to set before the start, one spare byte,
; the key count (word), then per key its character, its scan code and a delay (word): the number
; of BIOS ticks after the previous key was taken (or after the start) before it is available.
; The driver hooks INT 16h (read 00h/10h and peek 01h/11h; everything else goes on to the BIOS)
; and hands out the scripted keys; once they are used up it hands out Esc, 8 times, and then
; makes the program wait for ever, so a program that does not end is stopped from outside.
; It hooks INT 21h 09h to keep a copy of the strings the program prints (up to 2048 bytes), and
; shows them itself, as DOS does on a PC BIOS (see int21); and INT 2Fh, to count the calls with
; AX=1680h, by which a program gives its time slice away (up to 65535).
; At each key read it copies the 80x25 text page (B000h in mode 7, B800h otherwise), the video
; mode and the cursor of page 0 into a record, and once more after the program ends, with its
; exit code. DOS is not called inside the hooks, so records wait in memory, 4016 bytes each,
; raw (a page of text hardly packs): as many as fit in the free memory less 128 KB left to the
; program and its children, at most 150; reads past that are counted as dropped.
;
; RECORDS: "VREC", record count, dropped count, length of the printed strings, version, record
; capacity, the count of idle calls (words); the printed strings; then the records, the end record last. A record: kind
; (1 key read, 2 end, 3 the program could not be started), video mode, cursor row, cursor
; column, exit code, exit type, keys read so far (word), tick (dword), 4 zero bytes, then the
; 2000 cells of the page as they lie in video memory (character, attribute).
cpu 8086
org 100h

RECSIZE    equ 4016
RECPARAS   equ RECSIZE / 16
MAXREC     equ 150
RESERVE    equ 2000h          ; paragraphs kept free for the program and its children
MAXKEYS    equ 2048
EXTRAESC   equ 8
DOSOUTMAX  equ 2048

start:
        mov sp, stack_top
        mov bx, prog_end + 15
        mov cl, 4
        shr bx, cl
        mov ah, 4Ah                     ; keep only this program's own memory
        int 21h
        call parse_tail
        jc usage
        call read_keys
        jc bad_keys
        call alloc_records

        mov al, [keybuf + 4]            ; the video mode the run starts in
        xor ah, ah
        int 10h

        mov ax, 3516h
        int 21h
        mov [old16], bx
        mov [old16 + 2], es
        mov ax, 3521h
        int 21h
        mov [old21], bx
        mov [old21 + 2], es
        mov ax, 352Fh
        int 21h
        mov [old2f], bx
        mov [old2f + 2], es
        push cs
        pop es
        mov ax, 2516h
        mov dx, int16
        int 21h
        mov ax, 2521h
        mov dx, int21
        int 21h
        mov ax, 252Fh
        mov dx, int2f
        int 21h

        mov ah, 01h                     ; the tick count starts at 0, so runs share their phase
        xor cx, cx
        xor dx, dx
        int 1Ah

        mov [parblock + 4], cs
        mov [parblock + 8], cs
        mov [parblock + 12], cs
        mov [saved_sp], sp
        mov [saved_ss], ss
        mov ax, 4B00h
        mov dx, prog_name
        mov bx, parblock
        int 21h
        cli                             ; some DOS versions return from EXEC with any stack
        mov ss, [cs:saved_ss]
        mov sp, [cs:saved_sp]
        sti
        push cs
        pop ds
        push cs
        pop es
        mov byte [end_kind], 3
        jc .unhook
        mov ah, 4Dh
        int 21h
        mov byte [end_kind], 2
.unhook:
        mov [end_code], ax
        push ds
        lds dx, [old16]
        mov ax, 2516h
        int 21h
        pop ds
        push ds
        lds dx, [old21]
        mov ax, 2521h
        int 21h
        pop ds
        push ds
        lds dx, [old2f]
        mov ax, 252Fh
        int 21h
        pop ds

        mov di, endrec                  ; the end record, with the exit code
        mov al, [end_kind]
        call snapshot
        mov ax, [end_code]
        mov [endrec + 4], ax
        call write_records
        jc bad_out
        mov ax, 4C00h
        int 21h

usage:  mov dx, msg_usage
        jmp fail
bad_keys:
        mov dx, msg_keys
        jmp fail
bad_out:
        mov dx, msg_out
fail:   mov ah, 09h
        int 21h
        mov ax, 4C01h
        int 21h

; The three words of the command tail, each copied NUL-ended; CF set when one is missing.
parse_tail:
        mov si, 81h
        mov di, prog_name
        call .word
        jc .done
        mov di, key_name
        call .word
        jc .done
        mov di, rec_name
        call .word
.done:  ret
.word:  lodsb
        cmp al, ' '
        je .word
        cmp al, 0Dh
        je .missing
        mov cx, 79
.copy:  stosb
        lodsb
        cmp al, ' '
        je .end
        cmp al, 0Dh
        je .end
        loop .copy
.end:   dec si
        xor al, al
        stosb
        clc
        ret
.missing:
        stc
        ret

; Reads the key script into keybuf; CF set when it cannot be read or is not one.
read_keys:
        mov ax, 3D00h
        mov dx, key_name
        int 21h
        jc .bad
        mov bx, ax
        mov ah, 3Fh
        mov cx, 8 + MAXKEYS * 4
        mov dx, keybuf
        int 21h
        pushf
        push ax
        mov ah, 3Eh
        int 21h
        pop ax
        popf
        jc .bad
        cmp ax, 8
        jb .bad
        cmp word [keybuf], 'VK'
        jne .bad
        cmp word [keybuf + 2], 'EY'
        jne .bad
        mov cx, [keybuf + 6]
        cmp cx, MAXKEYS
        ja .bad
        shl cx, 1
        shl cx, 1
        add cx, 8
        cmp ax, cx
        jb .bad
        mov ax, [keybuf + 6]
        mov [key_count], ax
        clc
        ret
.bad:   stc
        ret

; As many record slots as the free memory allows, leaving RESERVE paragraphs.
alloc_records:
        mov ah, 48h
        mov bx, 0FFFFh
        int 21h                         ; fails, with the largest block in BX
        sub bx, RESERVE
        jbe .none
        mov ax, bx
        xor dx, dx
        mov cx, RECPARAS
        div cx
        cmp ax, MAXREC
        jbe .fits
        mov ax, MAXREC
.fits:  or ax, ax
        jz .none
        mov [rec_cap], ax
        mul cx
        mov bx, ax
        mov ah, 48h
        int 21h
        jc .none
        mov [rec_seg], ax
        ret
.none:  mov word [rec_cap], 0
        ret

; Copies the screen into a record at ES:DI with kind AL. Keeps every register and flag.
snapshot:
        pushf
        push ax
        push bx
        push cx
        push si
        push di
        push ds
        cld
        push ax
        mov ax, 40h
        mov ds, ax
        pop ax
        stosb                           ; kind
        mov al, [49h]
        stosb                           ; video mode
        mov bl, al
        mov al, [51h]
        stosb                           ; cursor row of page 0
        mov al, [50h]
        stosb                           ; cursor column
        xor ax, ax
        stosw                           ; exit code and type, filled in for the end record
        mov ax, [cs:keys_read]
        stosw
        cli
        mov ax, [6Ch]
        mov cx, [6Eh]
        sti
        stosw
        mov ax, cx
        stosw
        xor ax, ax
        stosw
        stosw
        mov ax, 0B800h
        cmp bl, 7
        jne .colour
        mov ax, 0B000h
.colour:
        mov ds, ax
        xor si, si
        mov cx, 2000
        rep movsw
        pop ds
        pop di
        pop si
        pop cx
        pop bx
        pop ax
        popf
        ret

; Writes the file of records; CF set when it cannot be created.
write_records:
        mov ah, 3Ch
        xor cx, cx
        mov dx, rec_name
        int 21h
        jc .fail
        mov bx, ax
        mov ax, [rec_count]
        inc ax
        mov [fhead + 4], ax
        mov ax, [dropped]
        mov [fhead + 6], ax
        mov ax, [dosout_len]
        mov [fhead + 8], ax
        mov ax, [rec_cap]
        mov [fhead + 12], ax
        mov ax, [idle_calls]
        mov [fhead + 14], ax
        mov ah, 40h
        mov cx, 16
        mov dx, fhead
        int 21h
        mov ah, 40h
        mov cx, [dosout_len]
        mov dx, dosout
        int 21h
        mov si, [rec_count]
        mov dx, [rec_seg]
.next:  or si, si
        jz .last
        push ds
        mov ds, dx
        push dx
        xor dx, dx
        mov cx, RECSIZE
        mov ah, 40h
        int 21h
        pop dx
        pop ds
        add dx, RECPARAS
        dec si
        jmp .next
.last:  mov ah, 40h
        mov cx, RECSIZE
        mov dx, endrec
        int 21h
        mov ah, 3Eh
        int 21h
        clc
.fail:  ret

; The next scripted key, if it is available yet: CF clear and AX = scan, character;
; CF set (AX kept) when none is.
next_key:
        push bx
        push cx
        push dx
        push ds
        mov bx, [cs:key_index]
        cmp bx, [cs:key_count]
        jae .extra
        shl bx, 1
        shl bx, 1
        mov cx, [cs:keybuf + 8 + bx + 2]        ; its delay
        push ax
        mov ax, 40h
        mov ds, ax
        cli
        mov ax, [6Ch]
        mov dx, [6Eh]
        sti
        sub ax, [cs:last_take]
        sbb dx, [cs:last_take + 2]
        jnz .ripe                       ; 65536 ticks or more have passed
        cmp ax, cx
        pop ax
        jb .none
        mov ax, [cs:keybuf + 8 + bx]
        jmp .got
.ripe:  pop ax
        mov ax, [cs:keybuf + 8 + bx]
        jmp .got
.extra: cmp word [cs:extra_esc], EXTRAESC
        jae .none
        mov ax, 011Bh
.got:   clc
        jmp .out
.none:  stc
.out:   pop ds
        pop dx
        pop cx
        pop bx
        ret

; The key just handed out is taken: the next one's delay counts from now.
take_key:
        push ax
        push ds
        mov ax, [cs:key_index]
        cmp ax, [cs:key_count]
        jae .extra
        inc word [cs:key_index]
        jmp .clock
.extra: inc word [cs:extra_esc]
.clock: inc word [cs:keys_read]
        mov ax, 40h
        mov ds, ax
        cli
        mov ax, [6Ch]
        mov [cs:last_take], ax
        mov ax, [6Eh]
        mov [cs:last_take + 2], ax
        sti
        pop ds
        pop ax
        ret

int16:  cmp ah, 00h
        je .read
        cmp ah, 10h
        je .read
        cmp ah, 01h
        je .peek
        cmp ah, 11h
        je .peek
        jmp far [cs:old16]
.peek:  sti
        call next_key
        jc .none
        cmp sp, 0                       ; ZF clear: a key waits, in AX
        retf 2
.none:  cmp ax, ax                      ; ZF set: none
        retf 2
.read:  sti
.wait:  call next_key
        jnc .got
        hlt                             ; until the next tick (or never, once the Escs are used up)
        jmp .wait
.got:   push ax
        push di
        push es
        mov ax, [cs:rec_count]
        cmp ax, [cs:rec_cap]
        jb .room
        inc word [cs:dropped]
        jmp .taken
.room:  push dx
        mov di, RECPARAS
        mul di
        pop dx
        add ax, [cs:rec_seg]
        mov es, ax
        xor di, di
        mov al, 1
        call snapshot
        inc word [cs:rec_count]
.taken: pop es
        pop di
        pop ax
        call take_key
        iret

; INT 2Fh AX=1680h: counted, then passed on like every other call.
int2f:  cmp ax, 1680h
        jne .on
        inc word [cs:idle_calls]
        jnz .on
        dec word [cs:idle_calls]        ; stays at 65535
.on:    jmp far [cs:old2f]

; INT 21h 09h: the string is kept, then shown here as DOS shows it on a PC BIOS, byte by byte as
; teletype output. DOSBox's own DOS fills the row that a line feed on row 24 brings in with
; attribute 07h; the PC BIOS fills it with the attribute of the cell under the cursor.
int21:  cmp ah, 09h
        je .print
        jmp far [cs:old21]
.print: sti
        push bx
        push cx
        push dx
        push si
        push di
        push bp
        push es
        push cs
        pop es
        cld
        mov si, dx
        mov di, [cs:dosout_len]
        add di, dosout
.next:  lodsb
        cmp al, '$'
        je .done
        cmp word [cs:dosout_len], DOSOUTMAX
        jae .shown
        stosb
        inc word [cs:dosout_len]
.shown: call teletype
        jmp .next
.done:  pop es
        pop bp
        pop di
        pop si
        pop dx
        pop cx
        pop bx
        iret                            ; AL = '$', as DOS leaves it

; One byte of DOS console output on page 0: BEL sounds nothing here, CR, LF and BS move the
; cursor, any other byte is written keeping the cell's attribute. Keeps AX and SI, DI.
teletype:
        push ax
        mov bl, al
        mov ah, 03h
        xor bh, bh
        int 10h                         ; DH, DL = row, column
        cmp bl, 07h
        je .out
        cmp bl, 0Dh
        jne .lf
        xor dl, dl
        jmp .place
.lf:    cmp bl, 0Ah
        jne .bs
        call line_feed
        jmp .place
.bs:    cmp bl, 08h
        jne .char
        or dl, dl
        jz .place
        dec dl
        jmp .place
.char:  mov al, bl
        mov ah, 0Ah
        xor bh, bh
        mov cx, 1
        int 10h
        inc dl
        cmp dl, 80
        jb .place
        xor dl, dl
        call line_feed
.place: mov ah, 02h
        xor bh, bh
        int 10h
.out:   pop ax
        ret

; The cursor (DH, DL) one row down; on row 24 the screen moves up instead, the new row taking
; the attribute of the cell under the cursor.
line_feed:
        cmp dh, 24
        jae .scroll
        inc dh
        ret
.scroll:
        push dx
        mov ah, 02h
        xor bh, bh
        int 10h
        mov ah, 08h
        int 10h                         ; AH = the attribute under the cursor
        mov bh, ah
        mov ax, 0601h
        xor cx, cx
        mov dx, 184Fh
        int 10h
        pop dx
        ret

msg_usage db 'usage: TESTDRV PROGRAM KEYS RECORDS', 13, 10, '$'
msg_keys  db 'testdrv: the key script cannot be read', 13, 10, '$'
msg_out   db 'testdrv: the records cannot be written', 13, 10, '$'

fhead     db 'VREC'
          dw 0, 0, 0, 1, 0
          times 4 db 0
parblock  dw 0, empty_tail, 0, 5Ch, 0, 6Ch, 0
empty_tail db 0, 0Dh

align 2
old16     dd 0
old21     dd 0
old2f     dd 0
idle_calls dw 0
saved_sp  dw 0
saved_ss  dw 0
key_count dw 0
key_index dw 0
extra_esc dw 0
keys_read dw 0
last_take dd 0
rec_seg   dw 0
rec_cap   dw 0
rec_count dw 0
dropped   dw 0
dosout_len dw 0
end_code  dw 0
end_kind  db 0

section .bss
alignb 16
keybuf    resb 8 + MAXKEYS * 4
endrec    resb RECSIZE
dosout    resb DOSOUTMAX
prog_name resb 80
key_name  resb 80
rec_name  resb 80
          resb 512
stack_top:
prog_end:
