{
    "GD": "learngulpbot3"
}
