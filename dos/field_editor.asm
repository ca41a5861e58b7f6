; The one-line entry field that answers every prompt, through the BIOS only. A field is a
; capacity byte followed by that many positions; NUL marks an empty position.

; editField: DI = the field, the cursor on its first cell. Returns AL = 1Bh (Esc, the field
; emptied) or 0Dh (Enter).
editField:
        mov [editedField], di
        call getCursor
        mov [fieldOrigin], dx
        call drawField
        mov byte [fieldIndex], 0
.key:
        call readKey
        mov di, [editedField]
        mov cl, [di]
        xor ch, ch                  ; CX = capacity
        mov bl, [fieldIndex]
        xor bh, bh                  ; BX = cursor index
        cmp al, 1Bh
        jne .notEsc
        call clearField
        mov al, 1Bh
        ret
.notEsc:
        cmp al, 0Dh
        jne .notEnter
        ret
.notEnter:
        cmp ah, 53h
        je .delete
        cmp ah, 4Bh
        je .left
        cmp ah, 4Dh
        je .right
        cmp ah, 52h
        je .insert
        cmp ah, 47h
        je .empty
        cmp ah, 4Fh
        je .empty
        cmp al, 08h
        je .backspace
        ; a typed character: 1Ch to FFh (an accented letter of a national keyboard is text too),
        ; while the index is below the capacity
        cmp bx, cx
        jae .key
        cmp al, 1Ch
        jb .key
        cmp byte [insertMode], 0
        je .store
        push ax                     ; insert: positions index .. capacity-2 move one right
        lea si, [di + 1]
        add si, cx                  ; the last position + 1
        lea di, [si - 1]
        dec si
        dec si
        sub cx, bx
        dec cx
        std
        rep movsb
        cld
        call redrawField
        pop ax
        mov di, [editedField]
        mov bl, [fieldIndex]
        xor bh, bh
.store:
        mov [di + 1 + bx], al
        push bx
        mov bl, 71h
        mov cx, 1
        call writeCell
        pop bx
        inc byte [fieldIndex]
        call placeFieldCursor
        jmp .key
.delete:
        call deleteAtIndex
        jmp .key
.left:
        test bx, bx
        jz .key
        cmp bx, cx                  ; past the last position there is no byte: it reads as empty
        jae .shed
        cmp byte [di + 1 + bx], 0
        jne .moveLeft
.shed:
        cmp byte [di + bx], ' '     ; sheds a trailing space
        jne .moveLeft
        mov byte [di + bx], 0
.moveLeft:
        dec byte [fieldIndex]
        call placeFieldCursor
        jmp .key
.right:
        cmp bx, cx
        je .key
        cmp byte [di + 1 + bx], 0
        jne .moveRight
        mov byte [di + 1 + bx], ' '
.moveRight:
        inc byte [fieldIndex]
        call placeFieldCursor
        jmp .key
.insert:
        xor byte [insertMode], 1
        jmp .key
.empty:
        call clearField
        call redrawField
        jmp .key
.backspace:
        test bx, bx
        jz .key
        dec byte [fieldIndex]
        call placeFieldCursor
        dec bx
        call deleteAtIndex
        jmp .key

; deleteAtIndex: DI = field, BX = index, CX = capacity. Positions index+1 .. capacity-1 move
; one left and the last becomes empty; at index = capacity nothing moves. Then the redraw.
deleteAtIndex:
        cmp bx, cx
        jae redrawField
        lea si, [di + 2 + bx]
        lea di, [si - 1]
        sub cx, bx
        dec cx
        rep movsb
        mov byte [di], 0
        ; fall through
; redrawField: the field drawn from its origin, the cursor back at the index.
redrawField:
        mov dx, [fieldOrigin]
        call setCursor
        call drawField
        ; fall through
placeFieldCursor:
        mov dx, [fieldOrigin]
        add dl, [fieldIndex]
        jmp setCursor

; drawField: from the cursor, a blank bar of the capacity in 71h, then the text before the
; first empty position (or CR) in 70h; the cursor back at the start.
drawField:
        call getCursor
        push dx
        mov si, [editedField]
        lodsb
        mov cl, al
        xor ch, ch
        mov al, ' '
        mov bl, 71h
        call writeCell
        mov bl, 70h
.char:
        lodsb
        test al, al
        jz .done
        cmp al, 13
        je .done
        call setCursor
        push cx
        mov cx, 1
        call writeCell
        pop cx
        inc dl
        loop .char
.done:
        pop dx
        jmp setCursor

; clearField: every position of the edited field empty.
clearField:
        mov di, [editedField]
        mov cl, [di]
        xor ch, ch
        inc di
        xor al, al
        rep stosb
        ret
