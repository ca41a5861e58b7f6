; Output: the T command, which writes the whole text to a file or a DOS device, and the
; command runner, which starts COMSPEC with "/C " and the command through DOS EXEC.

; writeDocument: the prompt on rows 2-5 through DOS, the name in the field at row 5 column 9.
; A name that neither create nor open takes, or a write that does not store every byte,
; rings the bell.
writeDocument:
        call clearBody
        mov dx, 0200h
        call setCursor
        mov dx, writePrompt
        mov ah, 09h
        int 21h
        mov di, outputNameField
        call editField
        cmp al, 1Bh
        je .done
        call writeText
        jnc .done
        mov al, 7
        call teletype
.done:
        ret

; writeText: CF = 1 on failure. The name is the field's text, NUL-ended (a full field ends at
; the zero byte kept after it).
writeText:
        xor ax, ax
        mov [openedExisting], ax    ; and handleInfo after it: a file until IOCTL says otherwise
        mov dx, outputNameField + 1
        mov ah, 3Ch                 ; create, a normal file: an existing one is emptied
        xor cx, cx
        int 21h
        jnc .opened
        mov ax, 3D02h               ; open for reading and writing: not emptied
        int 21h
        jc .failed
        mov byte [openedExisting], 1
.opened:
        mov bx, ax
        mov ax, 4400h               ; a device takes the bytes raw, so a 1Ah does not end them
        int 21h
        jc .write
        mov [handleInfo], dl
        test dl, 80h
        jz .write
        or dl, 20h
        xor dh, dh
        mov ax, 4401h
        int 21h
.write:
        mov dx, TextBase
        mov cx, [textLength]
.more:
        jcxz .written
        mov ah, 40h
        int 21h
        jc .closeFailed
        test ax, ax
        jz .closeFailed
        add dx, ax
        sub cx, ax
        jmp .more
.written:
        ; A file opened without emptying it may be longer than the text: a write of no bytes
        ; cuts it at the text's end, where the file position stands.
        cmp byte [openedExisting], 0
        je .close
        test byte [handleInfo], 80h
        jnz .close
        mov ah, 40h
        int 21h
        jc .closeFailed
.close:
        mov ah, 3Eh
        int 21h
        clc
        ret
.closeFailed:
        mov ah, 3Eh
        int 21h
.failed:
        stc
        ret

; runCommand: the command stands in commandTail. The memory block shrinks to the image, the
; screen clears to 1Fh, COMSPEC runs "/C command", and a key is awaited.
runCommand:
        mov bx, [textLength]        ; paragraphs up to the end of the LineTable
        add bx, [lineCount]
        add bx, [lineCount]
        add bx, TextBase + 15
        rcr bx, 1                   ; the carry is the 17th bit (a full segment is 1000h)
        mov cl, 3
        shr bx, cl
        mov ah, 4Ah                 ; ES = the program prefix
        int 21h
        mov ax, 0700h
        mov bh, 1Fh
        xor cx, cx
        mov dx, 184Fh
        call scrollWindow
        xor dx, dx
        call putCursor
        cmp byte [commandTail], 7Eh ; more than DOS passes after "/C ": not started
        ja .done
        mov ax, cs
        mov [execBlock + 4], ax
        mov [execBlock + 8], ax
        mov [execBlock + 12], ax
        call findComspec
        jnc .done
        mov [savedStack], sp
        push ds
        mov ds, ax                  ; DS:DX = the interpreter's path in the environment
        mov bx, execBlock
        mov ax, 4B00h
        int 21h
        cli                         ; DOS 2 returns with every register but CS:IP lost
        mov ax, cs
        mov ss, ax
        mov sp, [cs:savedStack]
        sti
        mov ds, ax
        mov es, ax
        cld
.done:
        mov dx, pressAnyKey
        mov ah, 09h
        int 21h
        jmp readKey
